// The status bar along the bottom: its panes, its placement and the owner-drawn pane 1.
#pragma once

#include <windows.h>

struct MainWindowState;

// Makes state.statusBar, divides it and records statusBarHeight; the first child of the main
// window.
void CreateStatusBar(MainWindowState& state, HWND parent, HINSTANCE instance);

// Divides statusBar by its current client width: pane 1 is the last 90 pixels.
void SetStatusParts(const MainWindowState& state);

// Puts statusBar along the bottom of the parent's client area and divides it again.
void PlaceStatusBar(const MainWindowState& state, HWND parent);

// WM_APP_PANETEXT: wParam the pane, lParam the text. Always 1.
LRESULT OnAppPaneText(MainWindowState& state, WPARAM pane, LPARAM text);

// WM_DRAWITEM: draws pane 1 of statusBar, nothing else. Always 1.
LRESULT OnDrawItem(const MainWindowState& state, const DRAWITEMSTRUCT* item);
