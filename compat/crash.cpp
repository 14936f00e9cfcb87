/*
 * Installs one handler for five fatal signals; it runs a user callback at most once on an
 * alternate stack, then lets the signal end the process. CrashLine builds text in a fixed buffer
 * and sends it with write. crash_local_time applies the UTC offset stored by set_crash_handler, so
 * the callback can stamp a line without calling localtime.
 */
#include "compat/crash.h"

#include <errno.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace compat {
namespace {

std::atomic<void (*)(const CrashInfo&)> g_fn{nullptr};
std::atomic<long> g_utc_offset{0};  // seconds east of UTC, at installation
const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void OnSignal(int sig, siginfo_t* info, void*) {
  static std::atomic<bool> busy{false};
  // The first signal, from any thread, runs the callback; any later one, even from inside it, goes
  // straight to the default action.
  if (!busy.exchange(true)) {
    if (auto fn = g_fn.load()) {
      CrashInfo ci{static_cast<uint32_t>(sig), info ? static_cast<uint32_t>(info->si_code) : 0u,
                   info ? info->si_addr : nullptr};
      fn(ci);
    }
  }
  // Default action: the process ends with this signal.
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  // SA_NODEFER is unset, so the signal stays blocked in the handler, and the raised one is
  // delivered with the default action once the handler returns.
  sigaction(sig, &sa, nullptr);
  raise(sig);
}

// Civil date of a day count since 1970-01-01 (proleptic Gregorian).
void civil_from_days(long z, int* y, int* m, int* d) {
  // Worked case: z = 0 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, hence day 1, month 1
  // and year 369 + 1600 + 1.
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  *d = int(doy - (153 * mp + 2) / 5 + 1);
  *m = int(mp < 10 ? mp + 3 : mp - 9);
  *y = int(yoe + era * 400 + (*m <= 2 ? 1 : 0));
}

}  // namespace

void set_crash_handler(void (*fn)(const CrashInfo&)) {
  time_t now = time(nullptr);
  tm parts{};
  // The offset is refreshed on every call, before the install guard, so the signal path only reads
  // a stored number.
  if (localtime_r(&now, &parts)) g_utc_offset = parts.tm_gmtoff;
  g_fn = fn;
  static bool installed = false;
  if (installed) return;
  installed = true;
  static char* alt = nullptr;
  const size_t alt_size = 64 * 1024;
  alt = static_cast<char*>(std::malloc(alt_size));
  if (alt) {
    stack_t ss;
    std::memset(&ss, 0, sizeof ss);
    ss.ss_sp = alt;
    ss.ss_size = alt_size;
    // sigaltstack applies to the calling thread only; SA_ONSTACK makes the handler run there, so
    // it can still run after that thread's stack overflows.
    sigaltstack(&ss, nullptr);
  }
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_sigaction = OnSignal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (int s : kSignals) sigaction(s, &sa, nullptr);
}

CrashLine& CrashLine::text(const char* s) {
  while (s && *s && len_ < sizeof buf_) buf_[len_++] = *s++;
  return *this;
}

CrashLine& CrashLine::dec(long v, int width) {
  char digits[24];
  int n = 0;
  // Negating in unsigned arithmetic gives the magnitude even for the most negative long; with
  // padding, dec(7, 3) writes "007".
  unsigned long u = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
  do {
    digits[n++] = char('0' + u % 10);
    u /= 10;
  } while (u != 0);
  while (n < width && n < int(sizeof digits)) digits[n++] = '0';
  if (v < 0 && len_ < sizeof buf_) buf_[len_++] = '-';
  while (n > 0 && len_ < sizeof buf_) buf_[len_++] = digits[--n];
  return *this;
}

CrashLine& CrashLine::hex(unsigned long v) {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = "0123456789abcdef"[v & 0xF];
    v >>= 4;
  } while (v != 0);
  while (n > 0 && len_ < sizeof buf_) buf_[len_++] = digits[--n];
  return *this;
}

CrashLine& CrashLine::ptr(const void* p) {
  if (!p) return text("(nil)");
  return text("0x").hex(reinterpret_cast<uintptr_t>(p));
}

bool CrashLine::write_to(int fd) const {
  size_t done = 0;
  while (done < len_) {
    ssize_t n = ::write(fd, buf_ + done, len_ - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

LocalTime crash_local_time() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  long secs = long(ts.tv_sec) + g_utc_offset.load();
  // Floor division: secs = -1 gives days -1 and rest 86399, which is 23:59:59.
  long days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
  long rest = secs - days * 86400;
  LocalTime t{};
  civil_from_days(days, &t.year, &t.month, &t.day);
  t.hour = int(rest / 3600);
  t.minute = int(rest / 60 % 60);
  t.second = int(rest % 60);
  t.millisecond = int(ts.tv_nsec / 1000000);
  // days 0 gives 4, and days -1 gives 3 because the C++ remainder is negative there, so Thursday
  // is 4 and 0 is Sunday.
  t.weekday = int(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  return t;
}

}  // namespace compat
