// The program's whole run, from the command line to the end of the message loop.
#include "app/startup.h"

#include <commctrl.h>
#include <objbase.h>
#include <shlwapi.h>

#include <cstddef>

#include "app/app_context.h"
#include "app/bounded_text.h"
#include "app/command_line.h"
#include "app/tool_discovery.h"
#include "res/resource.h"
#include "ui/main_window.h"

namespace {

const char kWindowClass[] = "Norvane";
const char kCaption[] = "Norvane";

// The message-box font's metrics as older systems know them: without the padded border width.
constexpr UINT kMetricsSize = offsetof(NONCLIENTMETRICSA, iPaddedBorderWidth);
static_assert(kMetricsSize == 340, "NONCLIENTMETRICSA without its last field");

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


// Every message goes to the dialog manager first, so Esc, Tab and the arrow keys work as in a dialog.
int RunMessageLoop(HWND window) {
  MSG message = {};
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageA(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}

void ReleaseUi(AppContext& context) {
  UnregisterClassA(kWindowClass, context.instance);
  if (context.uiFont != nullptr) {
    DeleteObject(context.uiFont);
    context.uiFont = nullptr;
  }
}

}  // namespace

HFONT CreateUiFont() {
  NONCLIENTMETRICSA metrics = {};
  metrics.cbSize = kMetricsSize;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, kMetricsSize, &metrics, 0);
  return CreateFontIndirectA(&metrics.lfMessageFont);
}

bool RegisterMainWindowClass(HINSTANCE instance) {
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
  return RegisterClassExA(&windowClass) != 0;
}

HWND CreateMainWindow(AppContext& context) {
  return CreateWindowExA(WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES, kWindowClass, kCaption,
                         WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 600, 200, nullptr,
                         nullptr, context.instance, &context);
}

// The shell recycles only fully qualified paths; a relative one would be
// deleted for good, so it is made absolute against the start-up directory.
void TakeStartFolder(AppContext& context, int argc, char** argv) {
  StartArguments arguments;
  SplitStartArguments(argc, argv, arguments);
  context.includeSubfolders = arguments.includeSubfolders;
  if (arguments.folder[0] == '\0' || IsFullyQualifiedPath(arguments.folder)) {
    CopyText(context.folder, kPathSize, arguments.folder);
    return;
  }
  char full[kPathSize];
  DWORD length = GetFullPathNameA(arguments.folder, sizeof(full), full, nullptr);
  if (length == 0 || length >= sizeof(full)) full[0] = '\0';
  CopyText(context.folder, kPathSize, full);
}

int RunNorvane(HINSTANCE instance, int argc, char** argv) {
  // The job thread may still use the record while the process ends, so it is never destroyed.
  static AppContext record;
  InitAppContext(record, instance);
  TakeStartFolder(record, argc, argv);

  InitCommonControls();
  CoInitialize(nullptr);

  if (!LocateCompanions(record)) {
    MessageBoxA(nullptr, "Tarvic.exeがありません", kCaption, MB_OK);
    CoUninitialize();
    return -1;
  }

  record.uiFont = CreateUiFont();
  HWND window = nullptr;
  if (RegisterMainWindowClass(instance)) window = CreateMainWindow(record);
  if (window == nullptr) {
    MessageBoxA(nullptr, "ウィンドウを作成できませんでした", kCaption, MB_OK);
    ReleaseUi(record);
    CoUninitialize();
    return -1;
  }
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);

  int exitCode = RunMessageLoop(window);
  ReleaseUi(record);
  CoUninitialize();
  return exitCode;
}
