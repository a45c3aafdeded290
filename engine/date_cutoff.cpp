// The date filter's cutoff, worked out from the local calendar, and the filter's test.
#include "engine/date_cutoff.h"

namespace {

constexpr uint64_t kTicksPerMillisecond = 10000;
constexpr uint64_t kTicksPerSecond = 1000 * kTicksPerMillisecond;

// Days from 1 March of year 0 of the proleptic Gregorian calendar, counted in
// 400-year eras so that leap days fall out of the arithmetic.
int64_t DaysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  int64_t era = (year >= 0 ? year : year - 399) / 400;
  int64_t yearOfEra = year - era * 400;
  int64_t shiftedMonth = month > 2 ? month - 3 : month + 9;
  int64_t dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
  int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra;
}

}  // namespace

uint64_t LocalFileTimeOf(const LocalClock& clock) {
  int64_t days = DaysFromCivil(clock.year, clock.month, clock.day) - DaysFromCivil(1601, 1, 1);
  uint64_t seconds = (static_cast<uint64_t>(clock.hour) * 60 + clock.minute) * 60 + clock.second;
  return static_cast<uint64_t>(days) * kTicksPerDay + seconds * kTicksPerSecond +
         static_cast<uint64_t>(clock.millisecond) * kTicksPerMillisecond;
}

uint64_t LocalCutoffOf(const LocalClock& now, DateFilter filter) {
  LocalClock midnight = {now.year, now.month, now.day, 0, 0, 0, 0};
  uint64_t cutoff = LocalFileTimeOf(midnight);
  // Every local day has the same length in local file time, so one day back is the day before's
  // midnight.
  if (filter == DateFilter::SincePreviousDay) cutoff -= kTicksPerDay;
  return cutoff;
}

bool PassesDateFilter(DateFilter filter, uint64_t writeTime, uint64_t cutoff) {
  if (filter != DateFilter::Today && filter != DateFilter::SincePreviousDay) return true;
  return writeTime >= cutoff;
}
