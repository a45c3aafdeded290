// Joining a folder and a name into a path buffer, for the scan, the sweep and the walk.
#pragma once

#include "base/app_context.h"

// Joins dir and name into out; false when the result would not fit a path buffer,
// since a cut path may name another, existing file.
bool JoinPath(char (&out)[kPathSize], const char* dir, const char* name);
