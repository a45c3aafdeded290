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
