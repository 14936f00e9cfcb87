// The application log "ZK.log": one line per call with the local time, a
// level name, the caller's source file and line and a formatted message.
// Lines above the threshold go to standard output instead. Once the file has
// grown past the size limit, the next line starts it afresh.
#pragma once

#include <cstdint>
#include <string>

// Levels.
enum {
  LOG_EMERG = 0,
  LOG_ALERT = 1,
  LOG_CRIT = 2,
  LOG_ERR = 3,
  LOG_WARN = 4,
  LOG_INFO = 6,
  LOG_DEBUG = 7,
};

// Threshold 7, size limit 10 MiB, path = log folder (DataDirs.h) + "ZK.log".
// -1 when the log is already started.
int log_set_default();
// Starts the log (idempotent); 0.
int log_init();
// Formats one line and writes it (or prints it when level > threshold).
// -1 when not started or fmt is null.
int log_write(int level, const char* file, int line, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));
// Appends a finished line and a newline to the file; -1 when not started
// or line is null.
int log_write_file(const char* line);
// The program directory with a trailing "/" into out (260 bytes); -1 when
// it does not fit.
int get_exe_dir(char* out, size_t size);
// Stops the log and clears its state; later writes return -1.
void log_uninit();
// The file the log writes to; empty while it is not started.
std::string log_file_path();

// Settings for tests and for the start-up code; only while not started.
int log_set_threshold(uint8_t level);
int log_set_size_limit(uint32_t bytes);
int log_set_path(const std::string& path);

namespace applog_detail {
constexpr const char* base_name(const char* p) {
  const char* b = p;
  for (; *p; ++p)
    if (*p == '/') b = p + 1;
  return b;
}
}  // namespace applog_detail

// log_write with the caller's file name and line.
#define ZK_LOG(level, ...) log_write((level), applog_detail::base_name(__FILE__), __LINE__, __VA_ARGS__)
