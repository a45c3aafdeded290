// The main window's commands: dispatch, option capture, starting a job, ending the program.
#include "ui/commands.h"

#include <process.h>

#include "base/app_context.h"
#include "base/bounded_text.h"
#include "engine/job_runner.h"
#include "res/resource.h"
#include "ui/command_rules.h"
#include "ui/folder_dialog.h"
#include "ui/folder_history.h"
#include "ui/folder_open.h"
#include "ui/main_window.h"
#include "ui/tool_launch.h"
#include "ui/window_texts.h"

namespace {

// Carries out the main window's commands on the shared record appContext. OnCommand gets the
// action from DecideCommand; the two job commands first fill in the record, then StartJob sets its
// flags and passes it to a new thread. While busy is set, the table refuses the commands that
// would change the record under that job, and abortRequested is the way to ask it to end.
bool IsButtonChecked(void* window, int id) {
  return IsDlgButtonChecked(static_cast<HWND>(window), id) == BST_CHECKED;
}

// The options are captured before the folder is looked at, so a start with nothing selected still
// updates them.
void OnStart(HWND window) {
  CaptureOptions(window);
  ReadSelectedFolder();
  // A check always descends, whatever number the command line gave.
  appContext->includeSubfolders = 1;
  if (appContext->folder[0] == '\0') return;
  StartJob(JobKind::Check);
}

// Leaves the radio rows unread, so the options of the last check stay in the record.
void OnSweepEmptyFolders() {
  ReadSelectedFolder();
  if (appContext->folder[0] == '\0') return;
  StartJob(JobKind::SweepEmptyFolders);
}

// Returns without waiting for the job. Raised while idle, the flag does not harm the next job,
// since StartJob clears it.
void OnStop() { appContext->abortRequested.store(1, std::memory_order_release); }

// No question and no waiting: a running job ends with the process.
void OnExit(HWND window) {
  appContext->abortRequested.store(1, std::memory_order_release);
  SendMessageA(window, WM_CLOSE, 0, 0);
}

// MB_USERICON with hInstance and lpszIcon shows the program's own icon, which MessageBoxA cannot
// do.
void ShowVersionBox(HWND window) {
  MSGBOXPARAMSA box = {};
  box.cbSize = sizeof(box);
  box.hwndOwner = window;
  box.hInstance = appContext->instance;
  box.lpszText = kVersionBoxText;
  box.lpszCaption = kVersionBoxCaption;
  box.dwStyle = MB_USERICON;
  box.lpszIcon = MAKEINTRESOURCEA(IDI_APP);
  box.dwLanguageId = LANG_JAPANESE;
  MessageBoxIndirectA(&box);
}

}  // namespace

// Ten fields of four bytes each, as in a 32-bit build; a 64-bit build stops here.
static_assert(sizeof(MSGBOXPARAMSA) == 40, "the version box's record");

void CaptureOptions(HWND window) {
  CapturedOptions options = ReadOptionGroups(IsButtonChecked, window);
  appContext->dateFilter = options.dateFilter;
  appContext->durationMargin = options.durationMargin;
  appContext->errorAction = options.errorAction;
}

void ReadSelectedFolder() {
  char selected[kPathSize];
  ReadSelectedEntry(selected);
  CopyText(appContext->folder, kPathSize, selected);
}

// Folder and options must be in the record before this call, because the thread may read them at
// once.
void StartJob(JobKind kind) {
  // Cleared before the thread exists: clearing it later could wipe out a stop meant for this job.
  appContext->abortRequested.store(0, std::memory_order_release);
  // Set before the thread starts. A short job could otherwise clear busy first, and this store
  // would then leave it set for good.
  appContext->busy.store(1, std::memory_order_release);
  appContext->progressWindow = MainWindowStateOf(appContext->mainWindow)->statusBar;
  appContext->jobKind = kind;
  // _beginthread reports failure as -1, not 0, and its thread closes its own handle, so there is
  // none to keep.
  if (_beginthread(JobThread, 0, appContext) == static_cast<uintptr_t>(-1)) {
    // Without a thread nothing would ever clear busy again.
    appContext->busy.store(0, std::memory_order_release);
    MessageBoxA(appContext->mainWindow, kJobNotStartedText, kNorvaneCaption, MB_OK);
  }
}

LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM) {
  switch (DecideCommand(wParam, IsBusy(*appContext))) {
    case CommandAction::Exit: OnExit(window); break;
    case CommandAction::Stop: OnStop(); break;
    case CommandAction::ShowVersion: ShowVersionBox(window); break;
    case CommandAction::SweepEmptyFolders: OnSweepEmptyFolders(); break;
    case CommandAction::StartCheck: OnStart(window); break;
    case CommandAction::BrowseFolder: OnBrowseFolder(window); break;
    case CommandAction::OpenFolder: OnOpenFolder(false); break;
    case CommandAction::OpenParent: OnOpenFolder(true); break;
    case CommandAction::LaunchDedupTool: OnLaunchTool(window, appContext->dedupToolPath); break;
    case CommandAction::LaunchResizeTool: OnLaunchTool(window, appContext->resizeToolPath); break;
    case CommandAction::None: break;
  }
  return 0;
}
