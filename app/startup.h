// The program's whole run, from the command line to the end of the message loop.
#pragma once

#include <windows.h>

struct AppContext;

// Returns the process exit code: 0 after a normal close, -1 when the checker
// is missing or the window cannot be made.
int RunNorvane(HINSTANCE instance, int argc, char** argv);

// Puts the command line's folder into context.folder, made absolute against the
// current directory when it is not fully qualified; "" when it does not fit.
void TakeStartFolder(AppContext& context, int argc, char** argv);

// The message-box font that every control gets.
HFONT CreateUiFont();

// The window class "Norvane" and the 600 x 200 main window; the tests make them too.
bool RegisterMainWindowClass(HINSTANCE instance);
HWND CreateMainWindow(AppContext& context);
