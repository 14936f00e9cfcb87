#include "app/CrashLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "app/AppLog.h"

namespace {

// The application log's file, opened for appending when the filter is
// installed: inside the signal handler there is no opening, no allocation
// and no lock, only write(2).
std::atomic<int> g_crash_fd{-1};

// The start of a crit line as the application log writes it: local time,
// level name, "file(line) => ".
compat::CrashLine& LogLineHead(compat::CrashLine& l, const compat::LocalTime& t, int line) {
  return l.dec(t.year, 4).text("-").dec(t.month, 2).text("-").dec(t.day, 2).text(" ")
      .dec(t.hour, 2).text(":").dec(t.minute, 2).text(":").dec(t.second, 2).text(":").dec(t.millisecond, 3)
      .text(" crit    ").text(applog_detail::base_name(__FILE__)).text("(").dec(line).text(") => ");
}

}  // namespace

void UnhandledExceptionLogger(const compat::CrashInfo& info) {
  const int fd = g_crash_fd.load();
  if (fd < 0) return;
  const compat::LocalTime t = compat::crash_local_time();
  // "%02d-%02d-%02d-%02d:%02d:%02d ==> (line %d)Exception Happen!!\n", then
  // the newline the log puts after every line.
  compat::CrashLine first;
  LogLineHead(first, t, __LINE__)
      .dec(t.year, 2).text("-").dec(t.month, 2).text("-").dec(t.day, 2).text("-").dec(t.hour, 2).text(":")
      .dec(t.minute, 2).text(":").dec(t.second, 2).text(" ==> (line ").dec(__LINE__).text(")Exception Happen!!\n\n");
  first.write_to(fd);
  // "ExceptionCode 0x%x, ExceptionFlag 0x%x, Address %p\n".
  compat::CrashLine second;
  LogLineHead(second, t, __LINE__)
      .text("ExceptionCode 0x").hex(info.code).text(", ExceptionFlag 0x").hex(info.flags).text(", Address ")
      .ptr(info.address).text("\n\n");
  second.write_to(fd);
}

void InstallCrashLogger() {
  // The filter's start of the log happens now rather than at the crash.
  log_set_default();  // does nothing while the log runs
  log_init();
  const std::string path = log_file_path();
  int fd = path.empty() ? -1 : ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  int old = g_crash_fd.exchange(fd);
  if (old >= 0) ::close(old);
  compat::set_crash_handler(&UnhandledExceptionLogger);
}
