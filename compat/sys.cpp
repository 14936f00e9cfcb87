#include "compat/sys.h"

#include <atomic>
#include <csignal>
#include <ctime>
#include <limits.h>
#include <mutex>
#include <sys/time.h>
#include <unistd.h>

namespace compat {

namespace {
std::atomic<int> g_socket_count{0};
std::mutex g_dir_mutex;
// Built on first use: program_dir() is called by static initialisers of
// other files, which may run before this file's own.
std::string& DirOverride() {
  static std::string dir;
  return dir;
}
}  // namespace

int socket_startup() {
  if (g_socket_count.fetch_add(1) == 0) {
    std::signal(SIGPIPE, SIG_IGN);
  }
  return 0;
}

int socket_cleanup() {
  int n = g_socket_count.load();
  while (n > 0) {
    if (g_socket_count.compare_exchange_weak(n, n - 1)) return 0;
  }
  return -1;
}

int socket_startup_count() { return g_socket_count.load(); }

uint64_t monotonic_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

uint64_t monotonic_s() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec);
}

LocalTime local_time() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  time_t t = tv.tv_sec;
  tm parts{};
  localtime_r(&t, &parts);
  LocalTime lt{};
  lt.year = parts.tm_year + 1900;
  lt.month = parts.tm_mon + 1;
  lt.day = parts.tm_mday;
  lt.hour = parts.tm_hour;
  lt.minute = parts.tm_min;
  lt.second = parts.tm_sec;
  lt.millisecond = int(tv.tv_usec / 1000);
  lt.weekday = parts.tm_wday;
  return lt;
}

std::string program_dir() {
  {
    std::lock_guard<std::mutex> lock(g_dir_mutex);
    if (!DirOverride().empty()) return DirOverride();
  }
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return ".";
  std::string path(buf, size_t(n));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void set_program_dir_override(const std::string& dir) {
  std::lock_guard<std::mutex> lock(g_dir_mutex);
  DirOverride() = dir;
}

std::string program_path(const std::string& name) {
  std::string dir = program_dir();
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace compat
