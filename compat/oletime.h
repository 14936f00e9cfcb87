// Calendar time as the dialogs and devices exchange it, and the conversion
// to and from variant time (days since 1899-12-30 as a double, the time of
// day in the fraction).
#pragma once

#include <cstdint>

struct SYSTEMTIME {
  uint16_t wYear;
  uint16_t wMonth;      // 1..12
  uint16_t wDayOfWeek;  // 0 = Sunday
  uint16_t wDay;        // 1..31
  uint16_t wHour;
  uint16_t wMinute;
  uint16_t wSecond;
  uint16_t wMilliseconds;
};

namespace compat {

// 1 on success, 0 when the fields do not form a date between the years 100
// and 9999 (the output is left unchanged then). Milliseconds are ignored.
int SystemTimeToVariantTime(const SYSTEMTIME* st, double* out);
// 1 on success, 0 for a value outside 100-01-01 .. 9999-12-31 or not a
// number. The result is rounded to the nearest second; wDayOfWeek is set.
int VariantTimeToSystemTime(double vt, SYSTEMTIME* out);

}  // namespace compat
