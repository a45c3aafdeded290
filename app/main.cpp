// The entry point of Norvane.exe.
#include <windows.h>

#include <cstdlib>

#include "app/startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // The runtime's split arguments, not the raw command line.
  return RunNorvane(instance, __argc, __argv);
}
