/*
 * Keeps one process-wide log state and writes formatted lines to a single file. The default, size
 * limit and path are accepted only before log_init starts the log, while the threshold may change
 * at any time. log_write reads the threshold under g_state_mu and formats the caller's location
 * and message. Lines above the threshold go to standard output; the rest are stamped with time and
 * level and passed to log_write_file. log_write_file holds g_file_mu across each open, write and
 * close, and records the file's size in g_log.current to choose between appending and starting
 * afresh.
 */
#include "app/AppLog.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "app/DataDirs.h"
#include "compat/sys.h"

namespace {

constexpr uint32_t kDefaultLimit = 0xA00000;   // 10 MiB
constexpr uint32_t kHardLimit = 0x6400000;     // 100 MiB
constexpr size_t kPathMax = 260;
constexpr size_t kPrefixMax = 256;
constexpr size_t kMessageMax = 480;  // message part with its terminating zero
// The 32 bytes before the message are a 23-character time stamp "YYYY-MM-DD HH:MM:SS:mmm", one
// space and the 8-character level name.
constexpr size_t kLineMax = 32 + kMessageMax;

struct LogState {
  bool started = false;
  uint8_t threshold = 0;
  uint32_t limit = 0;
  uint32_t current = 0;
  std::string path;
};

LogState g_log;
std::mutex g_state_mu;  // guards set-up and shut-down against writers
std::mutex g_file_mu;   // serialises file writes

// Each name is padded to the 8 bytes log_write copies; level 5 and any unlisted value take the
// default.
const char* LevelName(int level) {
  switch (level) {
    case 0: return "emerg   ";
    case 1: return "alert   ";
    case 2: return "crit    ";
    case 3: return "err     ";
    case 4: return "warn    ";
    case 6: return "info    ";
    case 7: return "debug   ";
    default: return "unknow  ";
  }
}

// Cuts s to at most n bytes without splitting a UTF-8 sequence.
size_t Utf8Cut(const char* s, size_t len, size_t n) {
  if (len <= n) return len;
  // If byte n continues a sequence, the cut steps back to its lead byte and drops the whole
  // character: with a 3-byte character at 2..4 and n = 3, this returns 2.
  size_t cut = n;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

}  // namespace

int get_exe_dir(char* out, size_t size) {
  std::string dir = compat::program_dir();
  if (dir.empty() || dir.back() != '/') dir += '/';
  if (!out || dir.size() + 1 > size || dir.size() + 1 > kPathMax) return -1;
  std::memcpy(out, dir.c_str(), dir.size() + 1);
  return 0;
}

int log_set_default() {
  std::lock_guard<std::mutex> lk(g_state_mu);
  if (g_log.started) return -1;
  g_log.threshold = 7;
  g_log.limit = kDefaultLimit;
  // The program directory, or the user's log folder when the program
  // directory takes no files; without either the current directory.
  const std::string dir = CurrentDataDirs().log_dir;
  // Seven is the six characters of the name plus its terminating zero; a folder too long for
  // kPathMax falls back to the bare name in the current directory.
  g_log.path = dir.size() + 7 <= kPathMax ? dir + "ZK.log" : std::string("ZK.log");
  return 0;
}

int log_init() {
  std::lock_guard<std::mutex> lk(g_state_mu);
  if (g_log.started) return 0;
  if (g_log.path.empty()) g_log.path = "ZK.log";
  if (g_log.limit == 0) {
    std::printf("u32LimitSize = 0\n");
    g_log.limit = kHardLimit;
  }
  // The size of a file left by an earlier run stays unknown until the first write measures it, so
  // that first write always appends.
  g_log.current = 0;
  g_log.started = true;
  return 0;
}

void log_uninit() {
  std::lock_guard<std::mutex> file(g_file_mu);
  std::lock_guard<std::mutex> lk(g_state_mu);
  g_log = LogState{};
}

int log_set_threshold(uint8_t level) {
  std::lock_guard<std::mutex> lk(g_state_mu);
  g_log.threshold = level;
  return 0;
}

int log_set_size_limit(uint32_t bytes) {
  std::lock_guard<std::mutex> lk(g_state_mu);
  if (g_log.started) return -1;
  g_log.limit = bytes;
  return 0;
}

int log_set_path(const std::string& path) {
  std::lock_guard<std::mutex> lk(g_state_mu);
  if (g_log.started || path.size() >= kPathMax) return -1;
  g_log.path = path;
  return 0;
}

std::string log_file_path() {
  std::lock_guard<std::mutex> lk(g_state_mu);
  return g_log.started ? g_log.path : std::string();
}

int log_write(int level, const char* file, int line, const char* fmt, ...) {
  uint8_t threshold;
  {
    std::lock_guard<std::mutex> lk(g_state_mu);
    if (!g_log.started || !fmt) return -1;
    threshold = g_log.threshold;
  }
  // Formatted into a larger buffer first, so that the cut to the message
  // size can see where the characters end.
  char msg[kMessageMax * 4];
  int n = std::snprintf(msg, kPrefixMax, "%s(%d) => ", file ? file : "", line);
  size_t used = n < 0 ? 0 : std::strlen(msg);
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(msg + used, sizeof msg - used, fmt, ap);
  va_end(ap);
  size_t len = std::strlen(msg);
  // This leaves at most kMessageMax - 1 bytes plus the zero, so the copy into out below fits
  // kLineMax.
  msg[Utf8Cut(msg, len, kMessageMax - 1)] = '\0';

  if (level > threshold) {
    std::printf("%s\n", msg);
    return 0;
  }
  compat::LocalTime t = compat::local_time();
  char out[kLineMax];
  std::snprintf(out, 24, "%04d-%02d-%02d %02d:%02d:%02d:%03d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  size_t mlen = std::strlen(msg);  // at most kMessageMax - 1
  // snprintf stopped after 23 characters and put its zero at index 23; that byte becomes the space
  // before the level name.
  out[23] = ' ';
  std::memcpy(out + 24, LevelName(level), 8);
  std::memcpy(out + 32, msg, mlen + 1);
  log_write_file(out);
  return 0;
}

int log_write_file(const char* line) {
  std::lock_guard<std::mutex> file(g_file_mu);
  std::string path;
  uint32_t current, limit;
  {
    std::lock_guard<std::mutex> lk(g_state_mu);
    if (!g_log.started || !line) {
      std::printf("log_write_file: init %hhu pLog %s err\n", static_cast<unsigned char>(g_log.started),
                  line ? line : "(null)");
      return -1;
    }
    path = g_log.path;
    current = g_log.current;
    limit = g_log.limit;
  }
  // The file starts afresh once the measured size reaches the limit or the hard limit, whichever
  // is lower: with limit 10 MiB and current 10485760, mode "w" truncates it and the file holds
  // only this line.
  const char* mode = current < limit && current < kHardLimit ? "a" : "w";
  FILE* f = std::fopen(path.c_str(), mode);
  if (!f) {
    std::printf("log_write_file: fopen_s log file %s err\n", path.c_str());
    return 0;
  }
  std::fputs(line, f);
  std::fputs("\n", f);
  std::fflush(f);
  struct stat st;
  if (fstat(fileno(f), &st) != 0) {
    std::printf("Current file size %u, stat failure with err %d\n", current, errno);
  } else {
    std::lock_guard<std::mutex> lk(g_state_mu);
    g_log.current = static_cast<uint32_t>(st.st_size > 0xFFFFFFFF ? 0xFFFFFFFF : st.st_size);
  }
  std::fclose(f);
  return 0;
}
