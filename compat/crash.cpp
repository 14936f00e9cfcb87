#include "compat/crash.h"

#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace compat {
namespace {

std::atomic<void (*)(const CrashInfo&)> g_fn{nullptr};
const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void OnSignal(int sig, siginfo_t* info, void*) {
  static std::atomic<bool> busy{false};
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
  sigaction(sig, &sa, nullptr);
  raise(sig);
}

}  // namespace

void set_crash_handler(void (*fn)(const CrashInfo&)) {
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
    sigaltstack(&ss, nullptr);
  }
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_sigaction = OnSignal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (int s : kSignals) sigaction(s, &sa, nullptr);
}

}  // namespace compat
