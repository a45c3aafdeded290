// The program's whole run, from the command line to the end of the message loop.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/start_folder_windows.h"

struct AppContext;

// Returns the process exit code: 0 after a normal close, -1 when the checker
// is missing or the window cannot be made. Reads the command line itself (wide).
int RunNorvane(HINSTANCE instance);

// Puts the start line's folder (arguments after the program's own name) into context.folder,
// made absolute against the current directory when it is not fully qualified, and its number
// into includeSubfolders; the folder is "" when it is refused (the result says why) or does not
// fit.
TakenFolder PutStartFolder(AppContext& context, const std::vector<std::wstring>& arguments);
