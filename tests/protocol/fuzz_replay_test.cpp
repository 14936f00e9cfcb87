// Replays the fuzz corpus through the fuzz entry point under the sanitizers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(FuzzCorpus, ReplaysEveryFile) {
  const char* dir = std::getenv("PT_FUZZ_CORPUS");
  if (!dir) GTEST_SKIP() << "PT_FUZZ_CORPUS is not set (run through ctest)";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    testing::internal::CaptureStderr();
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.data()), data.size()), 0)
        << entry.path();
    testing::internal::GetCapturedStderr();
    files++;
  }
  EXPECT_GE(files, 10);
}

}  // namespace
