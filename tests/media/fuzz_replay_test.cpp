// Replays the fuzz corpora through the fuzz targets under the sanitizers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_targets.h"

namespace {

// Feeds each regular file under MEDIA_FUZZ_CORPUS/sub to the target whole and expects 0 from it.
// Returns how many files it replayed, or -1 when the variable is unset.
int replay(const char* sub, int (*target)(const uint8_t*, size_t)) {
  const char* dir = std::getenv("MEDIA_FUZZ_CORPUS");
  if (!dir) return -1;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(dir) / sub)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Captures the target's output so it stays out of the test log. Each capture is ended right
    // after the call, and the captured text is dropped.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(target(reinterpret_cast<const uint8_t*>(data.data()), data.size()), 0) << entry.path();
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    files++;
  }
  return files;
}

TEST(FuzzCorpus, ReplaysEveryTarget) {
  if (!std::getenv("MEDIA_FUZZ_CORPUS")) GTEST_SKIP() << "MEDIA_FUZZ_CORPUS is not set (run through ctest)";
  // The minimum counts make a missing or thinned corpus fail, not pass silently.
  EXPECT_GE(replay("rtsp", media_fuzz_rtsp), 5);
  EXPECT_GE(replay("sdp", media_fuzz_sdp), 3);
  EXPECT_GE(replay("rtp", media_fuzz_rtp), 5);
  EXPECT_GE(replay("sps", media_fuzz_sps), 3);
}

}  // namespace
