// The main window's commands, its history list's context menu and dropped files.
#include "ui/main_window_commands.h"

#include <shellapi.h>

#include "app/app_context.h"

// Until the commands land, every command is answered and does nothing.
LRESULT OnCommand(HWND /*window*/, WPARAM /*wParam*/, LPARAM /*lParam*/) { return 0; }

// Until the history list's menu lands, no menu is shown.
LRESULT OnContextMenu(HWND window, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, WM_CONTEXTMENU, wParam, lParam);
}

// Until the folder sources land, a drop adds nothing; its data is still released.
LRESULT OnDropFiles(HWND /*window*/, WPARAM wParam) {
  DragFinish(reinterpret_cast<HDROP>(wParam));
  return 0;
}

// Until the folder history lands, the command line's folder stays out of the list.
void AddCommandLineFolder(AppContext& /*context*/) {}
