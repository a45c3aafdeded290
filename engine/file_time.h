// A file time as one 64-bit count of 100-ns ticks, and back, for comparing and converting times.
#pragma once

#include <windows.h>

#include <cstdint>

uint64_t FileTimeCount(const FILETIME& time);
FILETIME FileTimeFromCount(uint64_t count);
