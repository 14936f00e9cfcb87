// Replays a target's committed corpus (tests/<lib>/corpus/<target>/) through
// the target, as the ordinary test run does under the sanitizers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_target.h"

namespace fuzztest {

// Every file of the corpus, in name order, through `target`; the number of
// files replayed. Output the target writes to stderr is swallowed.
inline int replay_corpus(const std::string& lib, const std::string& target,
                         int (*fn)(const uint8_t* data, size_t size)) {
  const std::filesystem::path dir = std::filesystem::path(KESTRUNE_TESTS_DIR) / lib / "corpus" / target;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  EXPECT_FALSE(ec) << dir << ": " << ec.message();
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    testing::internal::CaptureStderr();
    int rc = fn(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, 0) << path;
  }
  return static_cast<int>(files.size());
}

}  // namespace fuzztest
