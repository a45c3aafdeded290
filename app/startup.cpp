// The program's whole run, from the command line to the end of the message loop.
#include "app/startup.h"

#include <commctrl.h>
#include <objbase.h>
#include <shlwapi.h>

#include "app/tool_discovery.h"
#include "base/app_context.h"
#include "base/bounded_text.h"
#include "base/shared_texts.h"
#include "base/start_folder_windows.h"
#include "ui/main_window.h"
#include "ui/message_loop.h"
#include "ui/ui_font.h"
#include "ui/window_texts.h"

namespace {

// Joins the program folder and a file name; "" when the result does not fit.
void CompanionPath(const char* programFolder, const char* fileName, char* out) {
  if (PathCombineA(out, programFolder, fileName) == nullptr) out[0] = '\0';
}

bool LocateCompanions(AppContext& context) {
  char programFolder[kPathSize];
  DWORD length = GetModuleFileNameA(nullptr, programFolder, sizeof(programFolder));
  if (length == 0 || length >= sizeof(programFolder)) return false;
  PathRemoveFileSpecA(programFolder);

  CompanionPath(programFolder, "Pellam.exe", context.resizeToolPath);
  CompanionPath(programFolder, "Orsett.exe", context.dedupToolPath);
  char candidate[kPathSize];
  CompanionPath(programFolder, "Tarvic.exe", candidate);
  return candidate[0] != '\0' && LocateTool(candidate, context.checkerPath);
}

void ReleaseUi(AppContext& context) {
  UnregisterMainWindowClass(context.instance);
  if (context.uiFont != nullptr) {
    DeleteObject(context.uiFont);
    context.uiFont = nullptr;
  }
}

}  // namespace

TakenFolder PutStartFolder(AppContext& context, const std::vector<std::wstring>& arguments) {
  int32_t number = 1;
  TakenFolder folder = TakeStartFolder(arguments, number);
  context.includeSubfolders = number;
  CopyText(context.folder, kPathSize, folder.path);
  return folder;
}

int RunNorvane(HINSTANCE instance) {
  // The job thread may still use the record while the process ends, so it is never destroyed.
  static AppContext record;
  InitAppContext(record, instance);
  // Read wide: the runtime's ANSI arguments are best-fitted, and a best fit names another folder.
  TakenFolder startFolder = PutStartFolder(record, ProgramArguments());

  InitCommonControls();
  CoInitialize(nullptr);

  if (!LocateCompanions(record)) {
    MessageBoxA(nullptr, kCheckerMissingText, kNorvaneCaption, MB_OK);
    CoUninitialize();
    return -1;
  }

  record.uiFont = CreateUiFont();
  HWND window = nullptr;
  if (RegisterMainWindowClass(instance)) window = CreateMainWindow(record);
  if (window == nullptr) {
    MessageBoxA(nullptr, kWindowNotCreatedText, kNorvaneCaption, MB_OK);
    ReleaseUi(record);
    CoUninitialize();
    return -1;
  }
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  // The window first, so that the user sees which program refuses and can choose another folder.
  if (startFolder.refusal != FolderRefusal::None)
    ShowFolderRefusal(window, kNorvaneCaption, startFolder);

  int exitCode = RunMessageLoop(window);
  ReleaseUi(record);
  CoUninitialize();
  return exitCode;
}
