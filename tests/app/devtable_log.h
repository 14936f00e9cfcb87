// The application log of the table suites goes to a file of its own, which
// the tests read back.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/AppLog.h"

namespace devtable_log {

inline const std::string& Path() {
  static const std::string p = "/tmp/kestrune-devtable-" + std::to_string(getpid()) + ".log";
  return p;
}

inline void Start() {
  static const bool once = [] {
    log_uninit();
    std::remove(Path().c_str());
    log_set_default();
    log_set_path(Path());
    log_init();
    std::atexit([] { std::remove(Path().c_str()); });
    return true;
  }();
  (void)once;
}

// Lines of the log at `level` (its eight-character name, e.g. "err     ")
// that contain `needle`.
inline int Count(const char* level, const std::string& needle) {
  std::ifstream f(Path());
  int n = 0;
  for (std::string line; std::getline(f, line);)
    n += line.find(level) != std::string::npos && line.find(needle) != std::string::npos;
  return n;
}

// Starts the log before the first test of the binary runs.
struct Environment : ::testing::Environment {
  void SetUp() override { Start(); }
};
inline const bool kEnvironment = (::testing::AddGlobalTestEnvironment(new Environment), true);

}  // namespace devtable_log
