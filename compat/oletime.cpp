/*
 * Converts between calendar fields and variant time through a day count from 1970-01-01, reckoned
 * in 400-year eras of the proleptic Gregorian calendar. kEpoch shifts that count so that day 0 is
 * 1899-12-30.
 */
#include "compat/oletime.h"

#include <cmath>
#include <cstdint>

namespace compat {
namespace {

// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so the leap day ends the year. For 1970-01-01 this gives yoe
  // 369, doy 306 and doe 135080; 4 eras plus doe, minus 719468, gives 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && Leap(y) ? 29 : kDays[m - 1];
}

const int64_t kEpoch = DaysFromCivil(1899, 12, 30);

}  // namespace

int SystemTimeToVariantTime(const SYSTEMTIME* st, double* out) {
  if (!st || !out) return 0;
  // The month is checked before DaysInMonth indexes its table, because || stops at the first test
  // that holds.
  if (st->wYear < 100 || st->wYear > 9999 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
      st->wDay > DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 ||
      st->wSecond > 59)
    return 0;
  int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay) - kEpoch;
  double frac = (st->wHour * 3600.0 + st->wMinute * 60.0 + st->wSecond) / 86400.0;
  *out = days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
  return 1;
}

int VariantTimeToSystemTime(double vt, SYSTEMTIME* out) {
  if (!out || std::isnan(vt) || vt < -657435.0 || vt >= 2958466.0) return 0;
  double whole = vt >= 0 ? std::floor(vt) : std::ceil(vt);
  double frac = std::fabs(vt - whole);
  int64_t day = static_cast<int64_t>(whole);
  int64_t secs = std::llround(frac * 86400.0);
  // Rounding can reach a full day, which carries outward like the fraction. 2958465.999999 becomes
  // day 2958466, which the year check then refuses.
  if (secs >= 86400) {
    secs -= 86400;
    day += vt >= 0 ? 1 : -1;
  }
  int64_t y;
  unsigned m, d;
  CivilFromDays(day + kEpoch, y, m, d);
  if (y < 100 || y > 9999) return 0;
  SYSTEMTIME st{};
  st.wYear = static_cast<uint16_t>(y);
  st.wMonth = static_cast<uint16_t>(m);
  st.wDay = static_cast<uint16_t>(d);
  int64_t wd = (day + kEpoch + 4) % 7;  // 1970-01-01 was a Thursday
  // % keeps the sign of its left side. A day count of -5 from 1970 (1969-12-27) gives -1, lifted
  // to 6, which is Saturday.
  if (wd < 0) wd += 7;
  st.wDayOfWeek = static_cast<uint16_t>(wd);
  st.wHour = static_cast<uint16_t>(secs / 3600);
  st.wMinute = static_cast<uint16_t>(secs / 60 % 60);
  st.wSecond = static_cast<uint16_t>(secs % 60);
  st.wMilliseconds = 0;
  *out = st;
  return 1;
}

}  // namespace compat
