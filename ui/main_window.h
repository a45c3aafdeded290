// The main window's procedure and the window-level values other parts use.
#pragma once

#include <windows.h>

#include <cstdint>

#include "app/options.h"

// Written only in WM_CREATE and kept for the life of the main window.
extern HWND historyCombo;   // the folder history list, control 1136
extern HWND tooltipWindow;  // null when it could not be made
extern HWND statusBar;
extern int32_t statusBarHeight;
// Both 0 until RecordTrackSize has run.
extern int32_t creationHeight;
extern int32_t frameWidth;

// The text of each status pane; only pane 1 is ever drawn.
extern char PaneText[2][kPathSize];

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Records the outer height and the frame width from the window's current size.
void RecordTrackSize(HWND window);
