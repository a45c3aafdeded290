// The main window: how it is made, its procedure, the values other parts use.
#pragma once

#include <windows.h>

#include <cstdint>

#include "base/options.h"

struct AppContext;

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

// What start-up and the tests make the window with (the font is CreateUiFont's, the loop
// RunMessageLoop's).
// The window class "Norvane" and the 600 x 200 main window on context.
bool RegisterMainWindowClass(HINSTANCE instance);
void UnregisterMainWindowClass(HINSTANCE instance);
HWND CreateMainWindow(AppContext& context);

// Records the outer height and the frame width from the window's current size.
void RecordTrackSize(HWND window);
