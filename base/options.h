// The job kinds, the three option groups and the buffer sizes that every part shares.
#pragma once

#include <cstddef>
#include <cstdint>

// A path holds at most 259 bytes and its terminator.
constexpr size_t kPathSize = 260;
// The checker's command line and the scan's progress line get twice that.
constexpr size_t kCommandLineSize = 520;
constexpr size_t kProgressLineSize = 520;

enum class JobKind : int32_t {
  None = 0,
  Check = 3,
  SweepEmptyFolders = 5,
};

enum class DateFilter : int32_t {
  Today = 0,
  SincePreviousDay = 1,
  All = 2,
};

enum class DurationMargin : int32_t {
  Default = 0,
  TenSeconds = 1,
  SixtySeconds = 2,
};

// Where windows.h is included first, its MessageBox macro renames the middle
// value to MessageBoxA in that file; the value stays 1 either way.
enum class ErrorAction : int32_t {
  Delete = 0,
  MessageBox = 1,
  CountOnly = 2,
};
