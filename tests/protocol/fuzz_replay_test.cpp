// Replays the committed corpus of the unpacker's fuzz target under the
// sanitizers.
#include <gtest/gtest.h>

#include "tests/fuzz/replay.h"

KESTRUNE_FUZZ_DECLARE(unpack);

TEST(FuzzCorpus, UnpackReplaysEveryFile) {
  EXPECT_GE(fuzztest::replay_corpus("protocol", "unpack", kestrune_fuzz_unpack), 10);
}
