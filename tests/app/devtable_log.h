// The application log of the table suites goes to a file of its own, which
// the tests read back.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/AppLog.h"

namespace devtable_log {

inline const std::string& Path() {
  static const std::string p = "/tmp/kestrune-devtable-" + std::to_string(getpid()) + ".log";
  return p;
}

// Points the application log at an empty file of the test's own (other
// suites of the binary may have pointed it elsewhere).
inline void Restart() {
  // Path() is made before the handler is registered, so it outlives it.
  static const bool once = (Path(), std::atexit([] { std::remove(Path().c_str()); }), true);
  (void)once;
  log_uninit();
  std::remove(Path().c_str());
  log_set_default();
  log_set_path(Path());
  log_init();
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

}  // namespace devtable_log
