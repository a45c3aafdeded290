// What the scan and the sweep share: joining paths, file times, the progress text.
#pragma once

#include <windows.h>

#include <cstdint>

#include "base/app_context.h"

// Joins dir and name into out; false when the result would not fit a path buffer,
// since a cut path may name another, existing file.
bool JoinPath(char (&out)[kPathSize], const char* dir, const char* name);

uint64_t FileTimeCount(const FILETIME& time);
FILETIME FileTimeFromCount(uint64_t count);

// Hands text to the record's report as the job's progress.
void ShowInProgressPane(const AppContext& context, const char* text);
