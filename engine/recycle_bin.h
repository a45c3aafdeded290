// Moving one file or folder to the recycle bin.
#pragma once

#include <windows.h>

// Moves path to the recycle bin silently, with undo kept; owner owns the move. Refuses a path
// that is not fully qualified. Never deletes for good and never asks: a path the bin cannot
// take (a drive without a bin, a bin too small or on a full disk) is a failed move that leaves
// the path where it was and nothing of it in the bin.
bool RecyclePath(const char* path, HWND owner);
