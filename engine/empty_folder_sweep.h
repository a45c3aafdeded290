// Moving the empty subfolders of a tree to the recycle bin, the deepest first.
#pragma once

#include "base/app_context.h"

// Sweeps every subfolder of dir, then moves those of dir's direct subfolders that
// are empty by then. dir itself is never moved.
void SweepEmptyFolders(const char* dir, AppContext& context);
