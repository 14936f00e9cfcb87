// Replays the committed corpus of the device table's fuzz target under the
// sanitizers.
#include <gtest/gtest.h>

#include "app/SearchChain.h"
#include "tests/fuzz/replay.h"

KESTRUNE_FUZZ_DECLARE(device_table);

TEST(AppFuzzCorpus, DeviceTableReplaysEveryFile) {
  EXPECT_GE(fuzztest::replay_corpus("app", "device_table", kestrune_fuzz_device_table), 4);
  TheDeviceTable().Clear();
}
