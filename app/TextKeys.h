// Every (section, key) of the language files that the program looks up.
// Both shipped language files hold all of them (a test checks it).
#pragma once

#include <cstddef>

struct TextKey {
  const char* section;
  const char* key;
};

extern const TextKey kTextKeys[];
extern const size_t kTextKeyCount;
