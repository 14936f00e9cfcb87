// libFuzzer driver: configure with clang and -DKESTRUNE_FUZZ=ON, then run
// build/bin/fuzz_media_sdp -close_fd_mask=2 tests/media/corpus/sdp
#include "../fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return media_fuzz_sdp(data, size); }
