// Hosts the real main window inside a test program, made as start-up makes it.
#pragma once

#include <windows.h>

#include "base/app_context.h"

// The record, the font and the window class that start-up would give the window:
// the one way every test that needs the real main window makes it.
struct MainWindowHost {
  AppContext context;
  HWND window;
};

// Gives host.context InitAppContext's fresh record and the font, and registers the
// window class once per process; false when the class cannot be registered. A test
// may set the record's fields between this and OpenHostedMainWindow.
bool PrepareHostedMainWindow(MainWindowHost& host);

// Creates the main window on host.context (600 x 200, not yet shown) and returns its
// handle, or null when it could not be made.
HWND OpenHostedMainWindow(MainWindowHost& host);

// Both of the above.
HWND CreateHostedMainWindow(MainWindowHost& host);

// Destroys the window, when it is still there, and the font.
void DestroyHostedMainWindow(MainWindowHost& host);
