// Checking a folder tree: the walk, the verdicts, and each folder's moves to the recycle bin.
#pragma once

#include "app/app_context.h"

// Walks dir depth first: each subfolder's tree, then dir's own "*.flv" files,
// then the moves of dir's faulty files. Returns when done or stopped.
void ScanFolder(const char* dir, AppContext& context);
