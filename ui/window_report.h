// The main window's side of a job's report, on its real controls and in its boxes.
#pragma once

#include <windows.h>

struct AppContext;

// Points context.report at the main window of context: the progress text is the
// status bar's own text (pane 0), the running jobs go to pane 1 through
// WM_APP_PANETEXT, the results into their fields. WM_CREATE calls it.
void ReportToMainWindow(AppContext& context);

// The two boxes a job shows, owned by owner: the delete question ("削除？", Yes and No;
// true for Yes) and the message for a checker that could not be started.
bool AskToDeleteInBox(HWND owner, const char* path);
void ShowCheckerUnstartableBox(HWND owner);
