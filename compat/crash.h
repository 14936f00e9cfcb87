// A last word before a fatal signal ends the process.
#pragma once

#include <cstdint>

namespace compat {

struct CrashInfo {
  uint32_t code;    // the signal number
  uint32_t flags;   // the signal's si_code
  void* address;    // the faulting address (si_addr)
};

// Installs fn for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT (on an
// alternate stack, so that a stack overflow is caught too). After fn returns
// the signal's default action ends the process. A second call replaces fn.
void set_crash_handler(void (*fn)(const CrashInfo&));

}  // namespace compat
