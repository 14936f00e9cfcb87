// A last word before a fatal signal ends the process.
#pragma once

#include <cstddef>
#include <cstdint>

#include "compat/sys.h"

namespace compat {

struct CrashInfo {
  uint32_t code;    // the signal number
  uint32_t flags;   // the signal's si_code
  void* address;    // the faulting address (si_addr)
};

// Installs fn for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT (on an
// alternate stack, so that a stack overflow is caught too). After fn returns
// the signal's default action ends the process. A second call replaces fn.
// fn runs inside the signal handler: it may only make async-signal-safe
// calls (no allocation, no lock, no stdio), as CrashLine and
// crash_local_time below do. A crash inside malloc or under a lock would
// otherwise hang the process instead of ending it.
void set_crash_handler(void (*fn)(const CrashInfo&));

// A line of text built in a fixed buffer and written with write(2); what
// does not fit is cut.
class CrashLine {
 public:
  CrashLine& text(const char* s);
  // Decimal, zero-padded to at least `width` digits ("%0*ld").
  CrashLine& dec(long v, int width = 0);
  // Lower-case hexadecimal without prefix ("%lx").
  CrashLine& hex(unsigned long v);
  // As printf's %p: "0x..." or "(nil)".
  CrashLine& ptr(const void* p);
  // Writes the whole line to fd; false on an error.
  bool write_to(int fd) const;
  const char* data() const { return buf_; }
  size_t size() const { return len_; }

 private:
  char buf_[512];
  size_t len_ = 0;
};

// Local wall time, from the real-time clock and the offset from UTC taken
// when set_crash_handler was called (a change of daylight saving time since
// then is not seen). Safe inside the handler.
LocalTime crash_local_time();

}  // namespace compat
