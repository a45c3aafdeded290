// The folder dialog: the chosen folder goes into the history list.
#pragma once

#include <windows.h>

// Opens the dialog on the selected folder; nothing while a job runs.
void OnBrowseFolder(HWND window);
int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM argument, LPARAM data);
void CenterOnScreen(HWND window);
