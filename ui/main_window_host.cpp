// Hosts the real main window inside a test program, made as start-up makes it.
#include "ui/main_window_host.h"

#include <commctrl.h>

#include "app/startup.h"

HWND CreateHostedMainWindow(MainWindowHost& host) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  InitAppContext(host.context, instance);
  host.window = nullptr;
  InitCommonControls();
  // A second registration in the same process finds the class there.
  if (!RegisterMainWindowClass(instance) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  host.context.uiFont = CreateUiFont();
  host.window = CreateMainWindow(host.context);
  return host.window;
}

void DestroyHostedMainWindow(MainWindowHost& host) {
  if (host.window != nullptr) DestroyWindow(host.window);
  host.window = nullptr;
  if (host.context.uiFont != nullptr) DeleteObject(host.context.uiFont);
  host.context.uiFont = nullptr;
}
