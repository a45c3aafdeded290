// The main window: how it is made, its procedure, the values other parts use.
#pragma once

#include <windows.h>

#include <cstdint>

#include "base/options.h"
#include "ui/control_table.h"

struct AppContext;

// The main window's own state: made at WM_NCCREATE, reached from the window
// (GWLP_USERDATA), freed at WM_NCDESTROY; the handlers take it.
struct MainWindowState {
  AppContext* context;
  HWND historyCombo;   // the folder history list, control 1136
  HWND tooltipWindow;  // null when it could not be made
  HWND statusBar;
  int32_t statusBarHeight;
  // The text of each status pane; only pane 1 is ever drawn.
  char PaneText[2][kPathSize];
  // The live controls, row by row in table order; filled at WM_CREATE.
  ControlHandle controlHandles[kRowCount][kMaxRowControls];
  // Both 0 until RecordTrackSize has run.
  int32_t creationHeight;
  int32_t frameWidth;
};

// The state of a main window; null before its WM_NCCREATE and after its WM_NCDESTROY.
MainWindowState* MainWindowStateOf(HWND window);

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What start-up and the tests make the window with (the font is CreateUiFont's, the loop
// RunMessageLoop's).
// The window class "Norvane" and the 600 x 200 main window on context.
bool RegisterMainWindowClass(HINSTANCE instance);
void UnregisterMainWindowClass(HINSTANCE instance);
HWND CreateMainWindow(AppContext& context);

// Records the outer height and the frame width from the window's current size.
void RecordTrackSize(MainWindowState& state, HWND window);
