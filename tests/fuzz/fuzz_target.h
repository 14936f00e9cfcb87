// Fuzz targets. A target is a function over bytes, defined once with
//
//   KESTRUNE_FUZZ_TARGET(name) { ... return 0; }
//
// in tests/<lib>/fuzz_<name>.cpp. The suites call it as kestrune_fuzz_<name>
// to replay the committed corpus (see replay.h); the libFuzzer build of the
// target compiles its file with KESTRUNE_FUZZ_MAIN, which makes it the
// program's entry point (one target per file).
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
#define KESTRUNE_FUZZ_TARGET(name) KESTRUNE_FUZZ_DECLARE(name)
#endif
