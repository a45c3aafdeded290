// The entry point of Norvane.exe.
#include <windows.h>

#include "app/startup.h"

// The command line is read wide by RunNorvane, not from the runtime's best-fitted ANSI arguments.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return RunNorvane(instance); }
