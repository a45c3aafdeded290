// The status bar along the bottom: its panes, its placement and the owner-drawn pane 1.
#include "ui/status_bar.h"

#include <commctrl.h>

#include <cstring>

#include "base/app_context.h"
#include "ui/main_window.h"
#include "ui/status_layout.h"

namespace {

// Creates the status bar, keeps it at the bottom of its parent and draws pane 1. A new text goes
// into MainWindowState first; then the pane is marked owner-drawn, and the WM_DRAWITEM that
// follows takes the text from the state and the colour from runningJobs. CreateStatusBar has to
// run first, because the others use the window and the height it records.
constexpr DWORD kStatusBarStyle = WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP | CCS_BOTTOM;
static_assert(kStatusBarStyle == 0x50000103, "status bar style");
static_assert(kPaneCount ==
                  sizeof(MainWindowState::PaneText) / sizeof(MainWindowState::PaneText[0]),
              "one slot per pane");
// PaneTextColor's result goes straight to SetTextColor, so both constants must be valid COLORREF
// values.
static_assert(RGB(255, 0, 0) == kRunningTextColor && RGB(0, 0, 0) == kIdleTextColor,
              "the colours as the GDI packs them");

}  // namespace

void CreateStatusBar(MainWindowState& state, HWND parent, HINSTANCE instance) {
  state.statusBar = CreateWindowExA(WS_EX_CLIENTEDGE, "msctls_statusbar32", "", kStatusBarStyle,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                    parent, nullptr, instance, nullptr);
  SetStatusParts(state);
  RECT outer = {};
  GetWindowRect(state.statusBar, &outer);
  // The outer height, client edge included, because PlaceStatusBar hands it to MoveWindow, which
  // takes outer sizes.
  state.statusBarHeight = outer.bottom - outer.top;
}

void SetStatusParts(const MainWindowState& state) {
  RECT client = {};
  GetClientRect(state.statusBar, &client);
  int32_t edges[2];
  ComputeStatusParts(client.right - client.left, edges);
  // int32_t and the control's INT are the same 32 bits.
  static_assert(sizeof(int32_t) == sizeof(INT), "part edges are INTs");
  SendMessageA(state.statusBar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
}

void PlaceStatusBar(const MainWindowState& state, HWND parent) {
  RECT client = {};
  GetClientRect(parent, &client);
  const ControlRect place =
      StatusBarRect(client.left, client.right, client.bottom, state.statusBarHeight);
  MoveWindow(state.statusBar, place.x, place.y, place.width, place.height, TRUE);
  // After the move, since the edges come from the bar's new client width; otherwise pane 1 would
  // keep its old left edge.
  SetStatusParts(state);
}

LRESULT OnAppPaneText(MainWindowState& state, WPARAM pane, LPARAM text) {
  if (StorePaneText(state.PaneText, pane, reinterpret_cast<const char*>(text))) {
    // Owner drawing with item data 0; the repaint comes back as WM_DRAWITEM.
    SendMessageA(state.statusBar, SB_SETTEXTA, pane | SBT_OWNERDRAW, 0);
  }
  return 1;
}

LRESULT OnDrawItem(const MainWindowState& state, const DRAWITEMSTRUCT* item) {
  // Other owner-drawn items can send this message to the same parent, so both the window and the
  // pane must match.
  if (item->hwndItem != state.statusBar || item->itemID != kDrawnPane) return 1;
  SetBkMode(item->hDC, TRANSPARENT);
  // A plain read: the job changes the count before it asks for this repaint.
  SetTextColor(item->hDC, PaneTextColor(runningJobs));
  const PixelPoint origin = PaneTextOrigin(item->rcItem.left, item->rcItem.top);
  const char* text = state.PaneText[kDrawnPane];
  TextOutA(item->hDC, origin.x, origin.y, text, static_cast<int>(std::strlen(text)));
  return 1;
}
