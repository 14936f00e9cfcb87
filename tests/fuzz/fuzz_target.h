// Fuzz targets. A target is a function over bytes, defined once with
//
//   KESTRUNE_FUZZ_TARGET(name) { ... return 0; }
//
// in tests/<lib>/fuzz_<name>.cpp. The libFuzzer build of the target compiles
// its file with KESTRUNE_FUZZ_MAIN, which makes it the program's entry point
// (one target per file). Without it the target registers itself under its
// name with the replay driver of its library (replay_main.cpp), which runs
// the committed corpus through it in the ordinary test run.
#pragma once

#include <cstddef>
#include <cstdint>

#define KESTRUNE_FUZZ_DECLARE(name) int kestrune_fuzz_##name(const uint8_t* data, size_t size)

#ifdef KESTRUNE_FUZZ_MAIN
#define KESTRUNE_FUZZ_TARGET(name)                                          \
  KESTRUNE_FUZZ_DECLARE(name);                                              \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
    return kestrune_fuzz_##name(data, size);                                \
  }                                                                         \
  KESTRUNE_FUZZ_DECLARE(name)
#else
namespace fuzztest {
bool register_target(const char* name, int (*fn)(const uint8_t* data, size_t size));
}
#define KESTRUNE_FUZZ_TARGET(name)                                                          \
  KESTRUNE_FUZZ_DECLARE(name);                                                              \
  [[maybe_unused]] static const bool kestrune_fuzz_registered_##name =                      \
      fuzztest::register_target(#name, kestrune_fuzz_##name);                               \
  KESTRUNE_FUZZ_DECLARE(name)
#endif
