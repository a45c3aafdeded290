// The cutoff as local midnight of today or of yesterday, checked against a plain day count.
#include "engine/date_cutoff.h"

#include <gtest/gtest.h>

namespace {

// The Gregorian rule in full: 2000 is a leap year through the division by 400, 2100 is not, and
// the cutoff cases below use both.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Local file time of a midnight by counting whole years and months from 1601: slow, but plainly
// right.
uint64_t MidnightByCounting(int year, int month, int day) {
  // February stands at 28 days; the loop over months adds the leap day.
  static const int daysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  uint64_t days = 0;
  for (int y = 1601; y < year; ++y) days += IsLeapYear(y) ? 366 : 365;
  // Only months that are over count, so the leap day is added from March on: 1 March 2012 gets 31
  // + 28 + 1 = 60 days, while 29 February gets 31 here and 28 more from its day number.
  for (int m = 1; m < month; ++m) days += daysInMonth[m - 1] + (m == 2 && IsLeapYear(year) ? 1 : 0);
  days += day - 1;
  return days * kTicksPerDay;
}

// A tick is 100 nanoseconds, so a second is 10000000 ticks and a millisecond 10000. The clock
// parts 13:45:30.250 come to 49530 seconds and 2500000 ticks on top of the midnight.
TEST(LocalFileTimeOfTest, AgreesWithTheUnixEpochAndTheClockParts) {
  // 1 January 1970 is 11644473600 seconds after 1 January 1601.
  EXPECT_EQ(11644473600ULL * 10000000ULL, LocalFileTimeOf({1970, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(0u, LocalFileTimeOf({1601, 1, 1, 0, 0, 0, 0}));
  uint64_t midnight = MidnightByCounting(2012, 2, 29);
  EXPECT_EQ(midnight + ((13ULL * 60 + 45) * 60 + 30) * 10000000ULL + 250ULL * 10000ULL,
            LocalFileTimeOf({2012, 2, 29, 13, 45, 30, 250}));
}

// The time of day must drop out, from the first millisecond of a day to its last. The steps back
// cross a month's end in leap and common years and also a year's end, and All yields the same
// midnight as Today.
TEST(LocalCutoffOfTest, IsMidnightOfTodayOrOfTheDayBefore) {
  const struct {
    LocalClock now;
    DateFilter filter;
    int year, month, day;  // the day whose midnight is the cutoff
  } cases[] = {
      {{2023, 3, 15, 0, 0, 0, 0}, DateFilter::Today, 2023, 3, 15},
      {{2023, 3, 15, 9, 30, 0, 0}, DateFilter::Today, 2023, 3, 15},
      {{2023, 3, 15, 23, 59, 59, 999}, DateFilter::Today, 2023, 3, 15},
      {{2023, 3, 15, 23, 59, 59, 999}, DateFilter::All, 2023, 3, 15},
      {{2023, 3, 15, 12, 0, 0, 0}, DateFilter::SincePreviousDay, 2023, 3, 14},
      {{2012, 3, 1, 0, 0, 0, 0}, DateFilter::SincePreviousDay, 2012, 2, 29},
      {{2012, 3, 1, 18, 5, 0, 0}, DateFilter::SincePreviousDay, 2012, 2, 29},
      {{2011, 3, 1, 18, 5, 0, 0}, DateFilter::SincePreviousDay, 2011, 2, 28},
      {{2000, 3, 1, 1, 0, 0, 0}, DateFilter::SincePreviousDay, 2000, 2, 29},
      {{2100, 3, 1, 1, 0, 0, 0}, DateFilter::SincePreviousDay, 2100, 2, 28},
      {{2013, 1, 1, 0, 30, 0, 0}, DateFilter::SincePreviousDay, 2012, 12, 31},
      {{2013, 1, 1, 0, 30, 0, 0}, DateFilter::Today, 2013, 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MidnightByCounting(c.year, c.month, c.day), LocalCutoffOf(c.now, c.filter))
        << c.now.year << "-" << c.now.month << "-" << c.now.day << " " << c.now.hour << " filter "
        << static_cast<int>(c.filter);
  }
}

TEST(PassesDateFilterTest, TakesTheCutoffItselfAndNothingOlder) {
  // Far above zero, so that cutoff - 1 does not wrap round to a huge unsigned value.
  const uint64_t cutoff = MidnightByCounting(2012, 2, 29);
  const struct {
    DateFilter filter;
    uint64_t writeTime;
    bool passes;
  } cases[] = {
      {DateFilter::Today, cutoff, true},
      {DateFilter::Today, cutoff - 1, false},
      {DateFilter::Today, cutoff + 1, true},
      {DateFilter::SincePreviousDay, cutoff, true},
      {DateFilter::SincePreviousDay, cutoff - 1, false},
      {DateFilter::All, cutoff - 1, true},
      {DateFilter::All, 0, true},
      // Compared unsigned: a time with the top bit set is later than any cutoff.
      {DateFilter::Today, 0x8000000000000000ULL, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.passes, PassesDateFilter(c.filter, c.writeTime, cutoff))
        << static_cast<int>(c.filter) << " " << c.writeTime;
  }
}

}  // namespace
