// Hosts the real main window inside a test program, made as start-up makes it.
#include "testing/main_window_host.h"

#include <commctrl.h>

#include "ui/main_window.h"
#include "ui/ui_font.h"

bool PrepareHostedMainWindow(MainWindowHost& host) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  InitAppContext(host.context, instance);
  host.window = nullptr;
  InitCommonControls();
  // A second registration in the same process finds the class there.
  if (!RegisterMainWindowClass(instance) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return false;
  }
  host.context.uiFont = CreateUiFont();
  return true;
}

HWND OpenHostedMainWindow(MainWindowHost& host) {
  host.window = CreateMainWindow(host.context);
  return host.window;
}

HWND CreateHostedMainWindow(MainWindowHost& host) {
  if (!PrepareHostedMainWindow(host)) return nullptr;
  return OpenHostedMainWindow(host);
}

void DestroyHostedMainWindow(MainWindowHost& host) {
  if (host.window != nullptr && IsWindow(host.window)) DestroyWindow(host.window);
  host.window = nullptr;
  if (host.context.uiFont != nullptr) DeleteObject(host.context.uiFont);
  host.context.uiFont = nullptr;
}
