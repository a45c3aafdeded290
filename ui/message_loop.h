// The message loop of every window program here.
#pragma once

#include <windows.h>

// Runs until WM_QUIT and returns its code. Every message goes to the dialog manager
// of window first, so Esc, Tab and the arrow keys work as in a dialog.
int RunMessageLoop(HWND window);
