// INI settings files: "[Section]" headers and "Key=Value" lines. Section and
// key names compare case-insensitively; values are UTF-8 text.
#pragma once

#include <string>

namespace compat {

// The value of key in section, with surrounding blanks (and one pair of
// surrounding quotes) removed; def when the file, section or key is missing.
std::string profile_get_string(const std::string& section, const std::string& key,
                               const std::string& def, const std::string& path);
// The leading decimal number of the value (an optional sign, then digits;
// "12abc" reads 12, text without leading digits 0); def when the key is
// missing.
int profile_get_int(const std::string& section, const std::string& key, int def,
                    const std::string& path);
// Sets key in section, creating the file and the section when absent. The
// file is replaced in one step (written beside it, then renamed), readable
// and writable by its owner only: settings may hold passwords. False when it
// cannot be written.
bool profile_write_string(const std::string& section, const std::string& key,
                          const std::string& value, const std::string& path);

}  // namespace compat
