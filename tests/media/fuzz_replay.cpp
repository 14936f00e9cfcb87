// The media client's fuzz targets under their corpus names, for the replay
// driver (tests/fuzz/replay_main.cpp).
#include "fuzz_targets.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

[[maybe_unused]] const bool kRegistered = fuzztest::register_target("rtsp", media_fuzz_rtsp) &&
                                          fuzztest::register_target("sdp", media_fuzz_sdp) &&
                                          fuzztest::register_target("rtp", media_fuzz_rtp) &&
                                          fuzztest::register_target("sps", media_fuzz_sps);

}  // namespace
