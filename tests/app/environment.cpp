// The trace log of every test goes to a directory of its own, not beside
// the test program.
#include <gtest/gtest.h>

#include "app/LogTool.h"
#include "helpers.h"

namespace {

class TraceDirEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    dir_ = std::make_unique<TempDir>();
    LogTool::Settings().dir = dir_->path + "/";
    LogTool::Settings().path = *dir_ / "debug.log";
  }
  void TearDown() override { dir_.reset(); }

 private:
  std::unique_ptr<TempDir> dir_;
};

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new TraceDirEnvironment);

}  // namespace
