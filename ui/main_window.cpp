// The main window: its class and creation, one handler per message.
#include "ui/main_window.h"

#include <commctrl.h>

#include <new>

#include "base/app_context.h"
#include "res/resource.h"
#include "ui/commands.h"
#include "ui/control_ids.h"
#include "ui/control_rows.h"
#include "ui/folder_drop.h"
#include "ui/folder_history.h"
#include "ui/history_menu.h"
#include "ui/status_bar.h"
#include "ui/track_limits.h"
#include "ui/window_report.h"

namespace {

// Registers the main window's class, creates the window and routes its messages to the handlers.
// CreateMainWindow passes the AppContext as the creation parameter; WM_NCCREATE stores it in a new
// MainWindowState, whose pointer stays in the window's user data until WM_NCDESTROY frees it.
// WM_CREATE builds the status bar, the tooltip and the control rows, which WM_SIZE then lays out.
// The size it records last feeds the limits given for WM_GETMINMAXINFO. The class must be
// registered before the window is created.
const char kWindowClass[] = "Norvane";
const char kCaption[] = "Norvane";

void CreateTooltips(MainWindowState& state, HWND window) {
  state.tooltipWindow = CreateTooltipWindow(window, appContext->instance);
  // Setting a maximum width also lets a tip run over several lines; longer captions break at 200
  // pixels.
  SendMessageA(state.tooltipWindow, TTM_SETMAXTIPWIDTH, 0, 200);
  // Quiet while the tools are being added.
  SendMessageA(state.tooltipWindow, TTM_ACTIVATE, FALSE, 0);
}

// The state is made before anything else reaches the window; without it there is no window.
LRESULT OnNcCreate(HWND window, WPARAM wParam, LPARAM lParam) {
  const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
  // The empty braces zero the state, so both recorded sizes are 0 until the end of WM_CREATE.
  auto* state = new (std::nothrow) MainWindowState{};
  // FALSE here makes CreateWindowExA give up and return null.
  if (state == nullptr) return FALSE;
  state->context = static_cast<AppContext*>(create->lpCreateParams);
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  return DefWindowProcA(window, WM_NCCREATE, wParam, lParam);
}

LRESULT OnNcDestroy(HWND window, MainWindowState* state, WPARAM wParam, LPARAM lParam) {
  // Cleared before the delete, so a message arriving later finds null and MainWndProc hands it to
  // the system.
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  delete state;
  return DefWindowProcA(window, WM_NCDESTROY, wParam, lParam);
}

LRESULT OnCreate(MainWindowState& state, HWND window) {
  // Set first: CreateTooltips reads the instance through this global.
  appContext = state.context;
  appContext->mainWindow = window;
  ReportToMainWindow(*appContext);
  CreateStatusBar(state, window, appContext->instance);
  CreateTooltips(state, window);
  for (int32_t r = 0; r < kRowCount; ++r) {
    CreateRow(controlRows[r], window, state.tooltipWindow, state.controlHandles[r]);
  }
  SendMessageA(state.tooltipWindow, TTM_ACTIVATE, TRUE, 0);
  state.historyCombo = GetDlgItem(window, IDC_FOLDER_COMBO);
  if (appContext->folder[0] != '\0') AddCommandLineFolder(*appContext);
  SetFocus(window);
  // Until this runs the recorded sizes are 0, so a WM_GETMINMAXINFO during creation is answered
  // without them.
  RecordTrackSize(state, window);
  return 0;
}

// wParam is not looked at: a minimised window is laid out too.
LRESULT OnSize(const MainWindowState& state, HWND window) {
  for (int32_t r = 0; r < kRowCount; ++r)
    LayoutRow(controlRows[r], state.controlHandles[r], window);
  PlaceStatusBar(state, window);
  return 0;
}

// Asked before WM_NCCREATE too, when nothing is recorded yet: then the system's proposal stays.
LRESULT OnGetMinMaxInfo(const MainWindowState* state, MINMAXINFO* info) {
  PixelPoint minTrack = {info->ptMinTrackSize.x, info->ptMinTrackSize.y};
  PixelPoint maxTrack = {info->ptMaxTrackSize.x, info->ptMaxTrackSize.y};
  TrackSize recorded = {0, 0};
  // After creation at 600 x 200 the recorded height is 200, so the least and the greatest height
  // both come out as 200 and only the width can change.
  if (state != nullptr) recorded = {state->creationHeight, state->frameWidth};
  ApplyTrackSize(recorded, minTrack, maxTrack);
  info->ptMinTrackSize = {minTrack.x, minTrack.y};
  info->ptMaxTrackSize = {maxTrack.x, maxTrack.y};
  return 0;
}

// DestroyWindow sends WM_DESTROY and WM_NCDESTROY before it returns, so the state is already freed
// when this answers 1.
LRESULT OnClose(HWND window) {
  DestroyWindow(window);
  return 1;
}

LRESULT OnDestroy() {
  PostQuitMessage(0);
  return 0;
}

}  // namespace

MainWindowState* MainWindowStateOf(HWND window) {
  return reinterpret_cast<MainWindowState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void RecordTrackSize(MainWindowState& state, HWND window) {
  RECT outer = {};
  RECT client = {};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  const TrackSize size = MeasureTrackSize(outer.right - outer.left, outer.bottom - outer.top,
                                          client.right - client.left);
  state.creationHeight = size.creationHeight;
  state.frameWidth = size.frameWidth;
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Handled before the lookup, since this message is what creates the state.
  if (message == WM_NCCREATE) return OnNcCreate(window, wParam, lParam);
  MainWindowState* state = MainWindowStateOf(window);
  // Only WM_GETMINMAXINFO comes before WM_NCCREATE; the system answers anything else then.
  if (state == nullptr && message != WM_GETMINMAXINFO) {
    return DefWindowProcA(window, message, wParam, lParam);
  }
  switch (message) {
    case WM_NCDESTROY: return OnNcDestroy(window, state, wParam, lParam);
    case WM_CREATE: return OnCreate(*state, window);
    case WM_DESTROY: return OnDestroy();
    case WM_SIZE: return OnSize(*state, window);
    case WM_CLOSE: return OnClose(window);
    // Gets the pointer itself, not a reference, because the state may still be null here.
    case WM_GETMINMAXINFO: return OnGetMinMaxInfo(state, reinterpret_cast<MINMAXINFO*>(lParam));
    case WM_DRAWITEM: return OnDrawItem(*state, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_CONTEXTMENU: return OnContextMenu(window, wParam, lParam);
    case WM_COMMAND: return OnCommand(window, wParam, lParam);
    case WM_DROPFILES: return OnDropFiles(window, wParam);
    case WM_APP_PANETEXT: return OnAppPaneText(*state, wParam, lParam);
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

bool RegisterMainWindowClass(HINSTANCE instance) {
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = MainWndProc;
  windowClass.hInstance = instance;
  // LR_SHARED leaves the cursor and the icon with the system, so nothing here destroys them.
  windowClass.hCursor = static_cast<HCURSOR>(
      LoadImageA(nullptr, IDC_ARROW, IMAGE_CURSOR, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
  windowClass.hIcon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON,
                                                    0, 0, LR_SHARED | LR_DEFAULTSIZE));
  // The class takes a system colour as its index plus one, so that index 0 is not mistaken for a
  // null brush.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kWindowClass;
  return RegisterClassExA(&windowClass) != 0;
}

void UnregisterMainWindowClass(HINSTANCE instance) { UnregisterClassA(kWindowClass, instance); }

// The state keeps the address of context, so context must outlive the window. WS_VISIBLE is
// absent: the caller shows the window.
HWND CreateMainWindow(AppContext& context) {
  return CreateWindowExA(WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES, kWindowClass, kCaption,
                         WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 600, 200, nullptr,
                         nullptr, context.instance, &context);
}
