// The main window's procedure: it routes each message to one handler.
#include "ui/main_window.h"

#include "app/app_context.h"

namespace {

LRESULT OnCreate(HWND window, const CREATESTRUCTA* create) {
  appContext = static_cast<AppContext*>(create->lpCreateParams);
  appContext->mainWindow = window;
  return 0;
}

}  // namespace

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(window, reinterpret_cast<const CREATESTRUCTA*>(lParam));
    case WM_CLOSE:
      DestroyWindow(window);
      return 1;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
