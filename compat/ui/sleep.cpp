// Sleep on the window timers' time scale.
#include <chrono>
#include <thread>

#include "compat/ui/afx.h"
#include "compat/ui/detail.h"

void Sleep(DWORD ms) {
  const double scaled = static_cast<double>(ms) * compat::ui::detail::TimeScale();
  std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(scaled * 1000.0)));
}
