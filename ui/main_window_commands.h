// The main window's commands, its history list's context menu and dropped files.
#pragma once

#include <windows.h>

struct AppContext;

// WM_COMMAND, dispatched on the low word of wParam alone. Always 0.
LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam);

// WM_CONTEXTMENU: 1 when the history list's menu was shown, else DefWindowProcA's answer.
LRESULT OnContextMenu(HWND window, WPARAM wParam, LPARAM lParam);

// WM_DROPFILES: wParam is the drop handle, always released here. Always 0.
LRESULT OnDropFiles(HWND window, WPARAM wParam);

// Puts the folder given on the command line into the history list; WM_CREATE
// calls it only when context.folder is not empty.
void AddCommandLineFolder(AppContext& context);
