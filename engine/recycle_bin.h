// Moving one file or folder to the recycle bin.
#pragma once

#include <windows.h>

// Moves path to the recycle bin silently, with undo kept; owner owns any window
// of the move. Refuses a path that is not fully qualified, and never deletes for
// good without the user's say: where the bin cannot take the path the shell asks
// first, and a No counts as a failure.
bool RecyclePath(const char* path, HWND owner);
