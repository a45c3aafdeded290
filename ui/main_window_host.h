// Hosts the real main window inside a test program, made as start-up makes it.
#pragma once

#include <windows.h>

#include "app/app_context.h"

// The record, the font and the window class that start-up would give the window.
// The record is InitAppContext's fresh one; the class is registered once per process.
struct MainWindowHost {
  AppContext context;
  HWND window;
};

// Fills host.context, creates the main window (600 x 200, not yet shown) and
// returns its handle, or null when it could not be made.
HWND CreateHostedMainWindow(MainWindowHost& host);

// Destroys the window and its font.
void DestroyHostedMainWindow(MainWindowHost& host);
