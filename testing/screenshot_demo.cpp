// Shows the real main window with pane 1 as a job leaves it, so that a script can photograph it.
//   ui_screenshot_demo 1 thread=1   -> red, as while a job runs
//   ui_screenshot_demo 0 thread=0   -> black, as after it
#include <windows.h>

#include <cstdlib>

#include "base/app_context.h"
#include "testing/main_window_host.h"
#include "ui/control_ids.h"
#include "ui/message_loop.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const LONG jobs = __argc > 1 ? std::atoi(__argv[1]) : 0;
  const char* text = __argc > 2 ? __argv[2] : "thread=0";
  static MainWindowHost host;
  if (CreateHostedMainWindow(host) == nullptr) return 1;
  // As the job does it: the count first, then the text that the repaint shows.
  InterlockedExchange(&runningJobs, jobs);
  SendMessageA(host.window, WM_APP_PANETEXT, 1, reinterpret_cast<LPARAM>(text));
  ShowWindow(host.window, SW_SHOWNORMAL);
  UpdateWindow(host.window);

  RunMessageLoop(host.window);
  DestroyHostedMainWindow(host);
  return 0;
}
