// The entry point of Orsett.exe.
#include <windows.h>

#include "orsett_window.h"

// The command line is read wide by RunOrsett, as Norvane's own start-up reads it.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return RunOrsett(instance); }
