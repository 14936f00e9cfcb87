/*
 * Formats trace lines and appends them to a log file. Trace drops a line whose level is below the
 * threshold of its category or the global one, formats the message and then the whole line, and
 * hands it to WriteToFile. WriteToFile takes the file mutex of the log directory, appends the line
 * and renames the file aside once it grows past the size limit. g_settings is given its defaults
 * during static initialization and can be changed through Settings().
 */
#include "app/LogTool.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

#include "app/DataDirs.h"
#include "compat/filemutex.h"
#include "compat/sys.h"

namespace LogTool {
namespace {

constexpr size_t kPathMax = 260;

CLogTracer g_tracer;

struct Defaults {
  Defaults() { InitDefaults(); }
};

LogToolSettings g_settings;
// Its constructor runs InitDefaults during static initialization; it is defined after g_settings,
// so g_settings is already constructed when InitDefaults assigns to it.
Defaults g_defaults_run;

// The lock file sits beside the trace file; a new directory gets its own.
std::mutex g_mutex_guard;
std::shared_ptr<compat::FileMutex> g_mutex;
std::string g_mutex_dir;

// The cached mutex is kept while the directory stays the same; a new directory replaces it, and a
// writer still holding the old shared_ptr keeps that mutex alive until it unlocks.
std::shared_ptr<compat::FileMutex> MutexFor(const std::string& dir, const char* name) {
  std::lock_guard<std::mutex> lk(g_mutex_guard);
  if (!g_mutex || g_mutex_dir != dir) {
    g_mutex = std::make_shared<compat::FileMutex>(name, dir);
    g_mutex_dir = dir;
  }
  return g_mutex;
}

}  // namespace

LogToolSettings& Settings() { return g_settings; }

void InitDefaults() {
  g_settings = LogToolSettings{};
  char dir[kPathMax] = "";
  char path[kPathMax] = "";
  GetDefaultPath(dir, path);
  g_settings.dir = dir;
  g_settings.path = path;
  g_settings.tracer = &g_tracer;
}

long CLogTracer::Trace(const char*) { return 0; }

TraceSinkRecord CLogTracer::MakeRecord(const char* text) {
  TraceSinkRecord r;
  // Zero-filling first, and copying at most 1023 characters, leaves the text terminated and its
  // unused tail zero.
  std::memset(&r, 0, sizeof r);
  r.tag = 0x54524143;
  r.kind = 1000;
  if (text) std::strncpy(r.text, text, sizeof r.text - 1);
  return r;
}

char* FormatTime(char* buf) {
  if (!buf) return nullptr;
  compat::LocalTime t = compat::local_time();
  // A four-digit year and three-digit milliseconds give 10 + 1 + 8 + 4 = 23 characters, so the 24
  // bytes hold the text and its terminator.
  std::snprintf(buf, 24, "%04u-%02u-%02u %02u:%02u:%02u.%03u", static_cast<unsigned>(t.year),
                static_cast<unsigned>(t.month), static_cast<unsigned>(t.day), static_cast<unsigned>(t.hour),
                static_cast<unsigned>(t.minute), static_cast<unsigned>(t.second),
                static_cast<unsigned>(t.millisecond));
  return buf;
}

char* GetDefaultPath(char* dir, char* path) {
  if (!dir || !path) return path;
  size_t n = std::strlen(dir);
  if (n > 0) {
    // The slash is appended only when n + 1 < 260 leaves room for it and the terminator, e.g.
    // "logs" becomes "logs/". An empty dir takes the log folder exactly as given, with no slash
    // added.
    if (dir[n - 1] != '/' && n + 1 < kPathMax) {
      dir[n] = '/';
      dir[n + 1] = '\0';
    }
  } else {
    std::string d = CurrentDataDirs().log_dir;
    std::snprintf(dir, kPathMax, "%s", d.c_str());
  }
  std::snprintf(path, kPathMax, "%s%s", dir, "debug.log");
  return path;
}

void Trace(unsigned category, unsigned level, unsigned line, const char* function, const char* fmt, ...) {
  const LogToolSettings& s = g_settings;
  // Categories 0 to 5 whose threshold is below 8 use their own threshold; any other category, or a
  // threshold of 8 or more, uses the global one. For example, with category 2 at 8 and the global
  // threshold at 0, every level passes.
  unsigned threshold = category <= 5 && s.category_threshold[category] < 8 ? s.category_threshold[category]
                                                                            : s.global_threshold;
  if (level < threshold || !fmt) return;
  // A buffer size of 0 becomes 1 byte, so both texts are then empty; otherwise the message and the
  // line are each cut at buffer_size - 1 characters.
  size_t size = s.buffer_size ? s.buffer_size : 1;
  std::vector<char> msg(size, 0), out(size, 0);
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(msg.data(), size, fmt, ap);
  va_end(ap);
  char when[24];
  FormatTime(when);
  // line_format takes its eight arguments in this order (time, category, level, process id, thread
  // id, line, function, message), so a changed format must keep that order.
  std::snprintf(out.data(), size, s.line_format, when, category, level, static_cast<unsigned>(getpid()),
                static_cast<unsigned>(syscall(SYS_gettid)), line, function ? function : "", msg.data());
  WriteToFile(out.data());
}

void WriteToFile(const char* line) {
  if (!line) return;
  LogToolSettings& s = g_settings;
  std::string dir = s.dir;
  // An empty dir only names the lock's directory here; s.dir and s.path are filled below, under
  // the lock.
  if (dir.empty()) {
    char d[kPathMax] = "", p[kPathMax] = "";
    GetDefaultPath(d, p);
    dir = d;
  }
  // The lock covers the path fill, the append and the rotation, so two writers sharing the mutex
  // cannot rename the file while the other is appending to it.
  std::shared_ptr<compat::FileMutex> mutex = MutexFor(dir, s.mutex_name);
  mutex->lock();
  if (s.path.empty()) {
    char d[kPathMax], p[kPathMax];
    std::snprintf(d, sizeof d, "%s", s.dir.c_str());
    GetDefaultPath(d, p);
    s.dir = d;
    s.path = p;
  }
  FILE* f = std::fopen(s.path.c_str(), "ab");
  if (f) {
    std::fwrite(line, 1, std::strlen(line), f);
    // In append mode, ftell after the write gives the file's size, which is then compared with
    // size_limit.
    long pos = std::ftell(f);
    std::fclose(f);
    if (pos > static_cast<long>(s.size_limit)) {
      // Moved aside under its name and the time. A name already taken (a
      // second rotation within the same second) is never overwritten: the
      // rename is skipped and the next write tries again, as after any
      // failed rename.
      unsigned now = static_cast<unsigned>(std::time(nullptr));
      char target[kPathMax + 32];
      // The target is built from s.dir, which may differ from the local dir used to choose the
      // lock.
      std::snprintf(target, sizeof target, "%s%s.%u", s.dir.c_str(), "debug.log", now);
      struct stat st;
      if (::lstat(target, &st) != 0 && errno == ENOENT) std::rename(s.path.c_str(), target);
    }
  }
  mutex->unlock();
}

}  // namespace LogTool
