// Folders dropped on the main window go into its history list.
#pragma once

#include <windows.h>

// Adds every dropped folder (or a dropped file's folder) to the history; nothing while a job runs.
LRESULT OnDropFiles(HWND window, WPARAM wParam);
