// The trace log "debug.log": lines of time, category, level, process and
// thread ids, source line, function name and message, appended under a lock
// shared by every process that runs the program. Past its size limit the
// file is moved aside under "debug.log.<seconds since 1970>".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace LogTool {

class ILogTracer {
 public:
  virtual ~ILogTracer() = default;
  virtual long Trace(const char* text) = 0;
};

// The record a trace viewer window would receive (1032 bytes, little-endian).
struct TraceSinkRecord {
  uint32_t tag;     // "CART" = 0x54524143
  uint32_t kind;    // 1000
  char text[1024];  // at most 1023 characters, zero-filled
};
static_assert(sizeof(TraceSinkRecord) == 1032);

// Sends records to the window "Program trace window". No such window exists
// on this platform, so Trace returns 0; nothing calls it.
class CLogTracer : public ILogTracer {
 public:
  long Trace(const char* text) override;
  static TraceSinkRecord MakeRecord(const char* text);
};

struct LogToolSettings {
  unsigned global_threshold = 0;
  unsigned category_threshold[6] = {8, 8, 8, 8, 8, 8};  // 8 or more: the global one applies
  std::string dir;   // ends in "/"
  std::string path;  // dir + "debug.log"
  const char* line_format = "[%s][%u][%u][%u][%u][%u|%s|%s]\r\n";
  size_t buffer_size = 10240;
  uint32_t size_limit = 0xA00000;
  ILogTracer* tracer = nullptr;
  const char* mutex_name = "LogFileMutex";
};

// The process-wide settings, filled with the defaults before main runs.
LogToolSettings& Settings();
void InitDefaults();

void Trace(unsigned category, unsigned level, unsigned line, const char* function, const char* fmt, ...)
    __attribute__((format(printf, 5, 6)));
void WriteToFile(const char* line);
// dir (260 bytes) gets a trailing "/" or, when empty, the log folder
// (DataDirs.h);
// path (260 bytes) = dir + "debug.log". Returns path.
char* GetDefaultPath(char* dir, char* path);
// "%04u-%02u-%02u %02u:%02u:%02u.%03u" into buf (24 bytes); null for null.
char* FormatTime(char* buf);

}  // namespace LogTool
