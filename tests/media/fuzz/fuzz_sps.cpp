// libFuzzer driver: configure with clang and -DKESTRUNE_FUZZ=ON, then run
// build/bin/fuzz_media_sps -close_fd_mask=2 tests/media/corpus/sps
#include "../fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return media_fuzz_sps(data, size); }
