// The date filter's cutoff, worked out from the local calendar, and the filter's test.
#pragma once

#include <cstdint>

#include "base/options.h"

// A local date and time as the clock shows it; month 1 to 12, day 1 to 31.
struct LocalClock {
  int year;
  int month;
  int day;
  int hour;
  int minute;
  int second;
  int millisecond;
};

// 100-nanosecond ticks in one day.
constexpr uint64_t kTicksPerDay = 864000000000ULL;

// Ticks from 1 January 1601 to the given local date and time: a local file time.
uint64_t LocalFileTimeOf(const LocalClock& clock);

// Local midnight at the start of today, or of yesterday for SincePreviousDay,
// as a local file time. All gets today's midnight too; the scan does not use it then.
uint64_t LocalCutoffOf(const LocalClock& now, DateFilter filter);

// A file last written at writeTime passes Today and SincePreviousDay when it is
// not older than the cutoff; All takes every file.
bool PassesDateFilter(DateFilter filter, uint64_t writeTime, uint64_t cutoff);
