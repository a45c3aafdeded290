// What the scan and the sweep share: joining paths, telling which entries to enter, file times.
#pragma once

#include <windows.h>

#include <cstdint>

#include "app/app_context.h"

// Joins dir and name into out; false when the result would not fit a path buffer,
// since a cut path may name another, existing file.
bool JoinPath(char (&out)[kPathSize], const char* dir, const char* name);

// A real subfolder of a listing: a folder other than "." and "..", and no link,
// so that a walk never leaves the tree it was started on.
bool IsSubfolderToEnter(const WIN32_FIND_DATAA& entry);

uint64_t FileTimeCount(const FILETIME& time);
FILETIME FileTimeFromCount(uint64_t count);

// Pane 0 of the status bar is the progress window's own text.
void ShowInProgressPane(const AppContext& context, const char* text);
