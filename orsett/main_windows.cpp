// The entry point of Orsett.exe.
#include <windows.h>

#include <cstdlib>

#include "orsett_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // The runtime's split arguments, as Norvane's own start-up takes them.
  return RunOrsett(instance, __argc, __argv);
}
