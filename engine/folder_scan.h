// Checking a folder tree: the walk, the verdicts, and each folder's moves to the recycle bin.
#pragma once

#include "base/app_context.h"

// Walks dir depth first: each subfolder's tree, then dir's own "*.flv" files,
// then the moves of dir's faulty files. Returns when done or stopped. Nothing
// outside dir is checked or moved, and a faulty file is moved only while it is
// the file that was checked. A checker that cannot be started ends the scan as
// a Stop does, with one message box once the walk has unwound.
void ScanFolder(const char* dir, AppContext& context);
