/*
 * Process-wide services: a socket start-up counter, clock readings, local time, and the program
 * directory with a test override. It also probes and creates directories, including the per-user
 * XDG folders built from the environment or the home directory.
 */
#include "compat/sys.h"

#include <atomic>
#include <csignal>
#include <ctime>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <limits.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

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
  // Only the call that finds the count at 0 changes the SIGPIPE disposition; later calls only
  // count.
  if (g_socket_count.fetch_add(1) == 0) {
    std::signal(SIGPIPE, SIG_IGN);
  }
  return 0;
}

int socket_cleanup() {
  int n = g_socket_count.load();
  // On failure compare_exchange_weak reloads n, so the loop retries with the current count and
  // stops at 0. The count is never taken below zero.
  while (n > 0) {
    if (g_socket_count.compare_exchange_weak(n, n - 1)) return 0;
  }
  return -1;
}

int socket_startup_count() { return g_socket_count.load(); }

uint64_t monotonic_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // For example, 5 s and 250000000 ns give 5250.
  return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

uint64_t monotonic_s() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec);
}

LocalTime local_time() {
  timeval tv{};
  // Seconds and microseconds come from one reading, so the milliseconds belong to the same second
  // as the fields. localtime_r avoids the shared result buffer of localtime.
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
  // readlink does not end the text with a NUL, so only n bytes are used. "/usr/bin/app" gives
  // "/usr/bin", and "/app" gives "/".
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
  // An override may end in '/', and "/" always does; this avoids a doubled slash.
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

bool dir_accepts_files(const std::string& dir) {
  std::string probe = dir.empty() ? std::string(".") : dir;
  if (probe.back() != '/') probe += '/';
  probe += ".write-probe-XXXXXX";
  // mkstemp rewrites the X's in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> name(probe.begin(), probe.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(name.data());
  return true;
}

bool make_dirs(const std::string& dir, unsigned mode) {
  if (dir.empty()) return false;
  // Calls mkdir for each prefix that ends before a '/' and for the whole path. It starts at 1 so
  // that a leading '/' is not made on its own: "a/b/c" makes "a", "a/b" and "a/b/c".
  for (size_t at = 1; at <= dir.size(); ++at) {
    if (at < dir.size() && dir[at] != '/') continue;
    std::string part = dir.substr(0, at);
    if (::mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  // mkdir also reports EEXIST when a file of that name exists, so the result rests on this check.
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

std::string HomeDir() {
  const char* home = std::getenv("HOME");
  // HOME counts only when it is absolute; otherwise the password database is asked.
  if (home && home[0] == '/') return home;
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return found->pw_dir;
  return ".";
}

// $var, when set to an absolute path, else the home directory + fallback.
std::string XdgDir(const char* var, const char* fallback, const std::string& name) {
  const char* v = std::getenv(var);
  std::string base = v && v[0] == '/' ? std::string(v) : HomeDir() + fallback;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/" + name;
}

}  // namespace

std::string user_config_dir(const std::string& name) { return XdgDir("XDG_CONFIG_HOME", "/.config", name); }

std::string user_state_dir(const std::string& name) { return XdgDir("XDG_STATE_HOME", "/.local/state", name); }

}  // namespace compat
