// Drives a running Norvane window from outside, for scripts/run and the end-to-end tests.
//   window_remote wait-window MS        wait until the main window is shown
//   window_remote command NAME          post WM_COMMAND with the id named NAME to it
//   window_remote wait-pane TEXT MS     wait until pane 0 holds TEXT, then print pane 0
//   window_remote text NAME             print the text of the child control named NAME
//   window_remote click NAME            click the child control named NAME, as a user would
// NAME is the id's name in ui/control_ids.h (IDC_START, kCommandExit, ...).
// Texts are printed as the window holds them (Shift-JIS), one per line.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ui/control_ids.h"

namespace {

struct NamedId {
  const char* name;
  int id;
};

// The ids a script may name: the commands it gives and the fields it reads.
const NamedId kNamedIds[] = {
    {"IDC_START", IDC_START},
    {"IDC_BROWSE", IDC_BROWSE},
    {"kCommandStop", kCommandStop},
    {"kCommandExit", kCommandExit},
    {"kCommandVersion", kCommandVersion},
    {"IDM_SWEEP_EMPTY", IDM_SWEEP_EMPTY},
    {"IDC_DATE_TODAY", IDC_DATE_TODAY},
    {"IDC_DATE_PREVDAY", IDC_DATE_PREVDAY},
    {"IDC_DATE_ALL", IDC_DATE_ALL},
    {"IDC_FOLDER_COMBO", IDC_FOLDER_COMBO},
    {"IDC_TARGET_RESULT", IDC_TARGET_RESULT},
    {"IDC_MARGIN_RESULT", IDC_MARGIN_RESULT},
    {"IDC_DELETE_RESULT", IDC_DELETE_RESULT},
};

// The id named name, or -1 for a name not in the table.
int IdNamed(const char* name) {
  for (const NamedId& named : kNamedIds) {
    if (std::strcmp(named.name, name) == 0) return named.id;
  }
  return -1;
}

// The window is listed as soon as it exists, while WM_CREATE may still be making its
// controls; it is shown once they are all there.
HWND WaitForMainWindow(DWORD timeoutMs) {
  for (DWORD waited = 0;; waited += 20) {
    HWND window = FindWindowA("Norvane", nullptr);
    if (window != nullptr && IsWindowVisible(window)) return window;
    if (waited >= timeoutMs) return nullptr;
    Sleep(20);
  }
}

HWND StatusBarOf(HWND window) {
  return FindWindowExA(window, nullptr, "msctls_statusbar32", nullptr);
}

// GetWindowTextA does not ask a window of another process; WM_GETTEXT does.
void ReadText(HWND window, char* text, int size) {
  text[0] = '\0';
  SendMessageA(window, WM_GETTEXT, size, reinterpret_cast<LPARAM>(text));
}

void PrintText(HWND window) {
  char text[1024];
  ReadText(window, text, sizeof(text));
  std::printf("%s\n", text);
}

int WaitForPane(HWND window, const char* wanted, DWORD timeoutMs) {
  HWND statusBar = StatusBarOf(window);
  if (statusBar == nullptr) return 1;
  for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
    char text[1024];
    ReadText(statusBar, text, sizeof(text));
    if (std::strstr(text, wanted) != nullptr) {
      std::printf("%s\n", text);
      return 0;
    }
    Sleep(50);
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const char* verb = argv[1];
  if (std::strcmp(verb, "wait-window") == 0) {
    return WaitForMainWindow(argc > 2 ? std::atoi(argv[2]) : 10000) ? 0 : 1;
  }
  HWND window = WaitForMainWindow(5000);
  if (window == nullptr) return 1;
  if (std::strcmp(verb, "command") == 0 && argc > 2) {
    int id = IdNamed(argv[2]);
    if (id < 0) return 2;
    return PostMessageA(window, WM_COMMAND, id, 0) ? 0 : 1;
  }
  if (std::strcmp(verb, "wait-pane") == 0 && argc > 3) {
    return WaitForPane(window, argv[2], std::atoi(argv[3]));
  }
  if (std::strcmp(verb, "text") == 0 && argc > 2) {
    int id = IdNamed(argv[2]);
    if (id < 0) return 2;
    HWND child = GetDlgItem(window, id);
    if (child == nullptr) return 1;
    PrintText(child);
    return 0;
  }
  if (std::strcmp(verb, "click") == 0 && argc > 2) {
    int id = IdNamed(argv[2]);
    if (id < 0) return 2;
    HWND child = GetDlgItem(window, id);
    if (child == nullptr) return 1;
    // BM_CLICK goes through the button itself: it checks a radio button and tells the window.
    SendMessageA(child, BM_CLICK, 0, 0);
    return 0;
  }
  return 2;
}
