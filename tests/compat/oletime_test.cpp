/*
 * Checks the conversions between SYSTEMTIME and OLE automation dates, a double counting days from
 * 1899-12-30 with the time of day as its fraction, in both directions, and that dates which do not
 * exist or lie before year 100 or after 9999 are rejected.
 */
#include "compat/oletime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(OleTime, ConvertsBothWays) {
  struct {
    SYSTEMTIME st;
    double vt;
  } cases[] = {
      {{1899, 12, 6, 30, 0, 0, 0, 0}, 0.0},
      {{1900, 1, 1, 1, 0, 0, 0, 0}, 2.0},
      {{1899, 12, 6, 30, 12, 0, 0, 0}, 0.5},
      {{1899, 12, 5, 29, 6, 0, 0, 0}, -1.25},
      {{2024, 3, 0, 10, 12, 34, 56, 0}, 45361.524259259},
      {{100, 1, 5, 1, 0, 0, 0, 0}, -657434.0},
      {{9999, 12, 5, 31, 0, 0, 0, 0}, 2958465.0},
  };
  // Worked case: 12:34:56 is 45296 s, and 45296 / 86400 = 0.524259259, the fraction of the
  // 2024-03-10 row; -1.25 is 1899-12-29 06:00, so below day 0 the whole days count back while the
  // fraction still counts forward from midnight.
  for (auto& c : cases) {
    double vt = 0;
    ASSERT_EQ(compat::SystemTimeToVariantTime(&c.st, &vt), 1) << c.vt;
    EXPECT_NEAR(vt, c.vt, 1e-6);
    SYSTEMTIME back{};
    ASSERT_EQ(compat::VariantTimeToSystemTime(c.vt, &back), 1) << c.vt;
    EXPECT_EQ(back.wYear, c.st.wYear);
    EXPECT_EQ(back.wMonth, c.st.wMonth);
    EXPECT_EQ(back.wDay, c.st.wDay);
    EXPECT_EQ(back.wHour, c.st.wHour);
    EXPECT_EQ(back.wMinute, c.st.wMinute);
    EXPECT_EQ(back.wSecond, c.st.wSecond);
    // The way back must also compute the weekday, 0 being Sunday as for 2024-03-10.
    EXPECT_EQ(back.wDayOfWeek, c.st.wDayOfWeek) << c.vt;
  }
}

TEST(OleTime, RejectsWhatIsNoDate) {
  SYSTEMTIME bad[] = {
      {2023, 2, 0, 29, 0, 0, 0, 0},  // not a leap year
      {2024, 13, 0, 1, 0, 0, 0, 0},  {2024, 1, 0, 0, 0, 0, 0, 0}, {2024, 1, 0, 1, 24, 0, 0, 0},
      {99, 12, 0, 31, 0, 0, 0, 0},   {0, 0, 0, 0, 255, 255, 255, 0},
  };
  for (auto& b : bad) {
    double vt = 123.0;
    EXPECT_EQ(compat::SystemTimeToVariantTime(&b, &vt), 0);
    EXPECT_EQ(vt, 123.0);  // untouched
  }
  SYSTEMTIME st{};
  // Both values lie just outside the span bounded by the 100-01-01 and 9999-12-31 rows, and NaN is
  // no day at all.
  EXPECT_EQ(compat::VariantTimeToSystemTime(2958466.0, &st), 0);
  EXPECT_EQ(compat::VariantTimeToSystemTime(-657436.0, &st), 0);
  EXPECT_EQ(compat::VariantTimeToSystemTime(std::nan(""), &st), 0);
  EXPECT_EQ(compat::SystemTimeToVariantTime(nullptr, nullptr), 0);
}

}  // namespace
