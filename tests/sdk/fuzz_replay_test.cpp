// Replays the committed corpora of the control and data channels' fuzz
// targets under the sanitizers.
#include <gtest/gtest.h>

#include "tests/fuzz/replay.h"

KESTRUNE_FUZZ_DECLARE(ctl_frames);
KESTRUNE_FUZZ_DECLARE(data_channel);

TEST(SdkFuzzCorpus, ControlFramesReplayEveryFile) {
  EXPECT_GE(fuzztest::replay_corpus("sdk", "ctl_frames", kestrune_fuzz_ctl_frames), 4);
}

TEST(SdkFuzzCorpus, DataChannelReplaysEveryFile) {
  EXPECT_GE(fuzztest::replay_corpus("sdk", "data_channel", kestrune_fuzz_data_channel), 4);
}
