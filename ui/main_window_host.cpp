// Hosts the real main window inside a test program, made as start-up makes it.
#include "ui/main_window_host.h"

#include <commctrl.h>

#include <cstddef>

#include "res/resource.h"
#include "ui/main_window.h"

namespace {

const char kWindowClass[] = "Norvane";

HFONT CreateMessageBoxFont() {
  NONCLIENTMETRICSA metrics = {};
  metrics.cbSize = offsetof(NONCLIENTMETRICSA, iPaddedBorderWidth);
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0);
  return CreateFontIndirectA(&metrics.lfMessageFont);
}

// The same class as start-up registers; a second call finds it already there.
bool RegisterHostedClass(HINSTANCE instance) {
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = MainWndProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = static_cast<HCURSOR>(
      LoadImageA(nullptr, IDC_ARROW, IMAGE_CURSOR, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
  windowClass.hIcon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON,
                                                    0, 0, LR_SHARED | LR_DEFAULTSIZE));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kWindowClass;
  return RegisterClassExA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

HWND CreateHostedMainWindow(MainWindowHost& host) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  InitAppContext(host.context, instance);
  host.window = nullptr;
  InitCommonControls();
  if (!RegisterHostedClass(instance)) return nullptr;
  host.context.uiFont = CreateMessageBoxFont();
  host.window = CreateWindowExA(WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES, kWindowClass, "Norvane",
                                WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 600, 200,
                                nullptr, nullptr, instance, &host.context);
  return host.window;
}

void DestroyHostedMainWindow(MainWindowHost& host) {
  if (host.window != nullptr) DestroyWindow(host.window);
  host.window = nullptr;
  if (host.context.uiFont != nullptr) DeleteObject(host.context.uiFont);
  host.context.uiFont = nullptr;
}
