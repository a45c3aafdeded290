// Creating and placing the controls of one band, and the tooltip control for the buttons.
#include "ui/control_rows.h"

#include <commctrl.h>

#include <cstring>

#include "base/app_context.h"
#include "ui/main_window.h"
#include "ui/row_layout.h"

namespace {

// Turns one table row into child windows and later moves them to fit the parent's width. Creation
// and layout both read the client width and let ComputeRowGeometry fill an array of rectangles, so
// the two use the same positions. CreateRow stores each handle at its table index, and LayoutRow
// relies on that order. The tooltip window has to exist before CreateRow runs, or the buttons get
// no tool.
static_assert(kControlExStyle == WS_EX_CLIENTEDGE && kControlBaseStyle == (WS_CHILD | WS_VISIBLE),
              "the table's numbers are the Windows bits");
// The structure as older common controls know it still carries lpReserved.
static_assert(sizeof(TOOLINFOA) == 48, "TOOLINFOA with lpReserved");
// TTF_IDISHWND makes uId a window handle, so the tool is the whole button; TTF_SUBCLASS lets the
// tooltip catch the button's mouse messages without the parent relaying them.
constexpr UINT kToolFlags = TTF_IDISHWND | TTF_SUBCLASS;
static_assert(kToolFlags == 0x11, "tool flags");

// Client coordinates start at 0, so the width equals right; if the call fails, the zeroed RECT
// gives 0 for both.
int32_t ClientLeftAndWidth(HWND parent, int32_t& width) {
  RECT client = {};
  GetClientRect(parent, &client);
  width = client.right - client.left;
  return client.left;
}

bool IsButton(const ControlSpec& entry) { return std::strcmp(entry.className, "Button") == 0; }

void AddButtonTool(HWND tooltipWindow, HWND parent, HWND button, const ControlSpec& entry) {
  TOOLINFOA tool = {};
  tool.cbSize = sizeof(tool);
  tool.uFlags = kToolFlags;
  tool.hwnd = parent;
  tool.uId = reinterpret_cast<UINT_PTR>(button);
  GetClientRect(parent, &tool.rect);
  tool.hinst = nullptr;
  // An empty tooltip falls back to the caption, so the button 終了 shows 終了. The cast is there
  // because lpszText is not const.
  tool.lpszText = const_cast<char*>(entry.tooltip[0] != '\0' ? entry.tooltip : entry.caption);
  // Removing first keeps a button from being registered twice.
  SendMessageA(tooltipWindow, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageA(tooltipWindow, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

// For a child window the menu argument carries the control identifier, which WM_COMMAND reports
// later. A push button ends up with style 0x50000F00.
HWND CreateControl(const ControlSpec& entry, const ControlRect& rect, HWND parent) {
  return CreateWindowExA(kControlExStyle, entry.className, entry.caption,
                         entry.style | kControlBaseStyle, rect.x, rect.y, rect.width, rect.height,
                         parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(entry.id)),
                         appContext->instance, nullptr);
}

}  // namespace

void CreateRow(const ControlRow& row, HWND parent, HWND tooltipWindow, ControlHandle* handles) {
  int32_t clientWidth = 0;
  const int32_t clientLeft = ClientLeftAndWidth(parent, clientWidth);
  ControlRect rects[kMaxRowControls];
  ComputeRowGeometry(row, clientLeft, clientWidth, rects);
  for (int32_t i = 0; i < row.count; ++i) {
    const ControlSpec& entry = row.specs[i];
    HWND control = CreateControl(entry, rects[i], parent);
    handles[i] = control;
    // WM_SETFONT does not hand over ownership, so the font must outlive the controls.
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(appContext->uiFont), TRUE);
    if (!IsButton(entry)) continue;
    // An initialCheck of 1 is BST_CHECKED and selects the first radio button of a row; push
    // buttons ignore the message.
    SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(entry.initialCheck), 0);
    if (tooltipWindow != nullptr) AddButtonTool(tooltipWindow, parent, control, entry);
  }
}

void LayoutRow(const ControlRow& row, const ControlHandle* handles, HWND parent) {
  int32_t clientWidth = 0;
  const int32_t clientLeft = ClientLeftAndWidth(parent, clientWidth);
  ControlRect rects[kMaxRowControls];
  ComputeRowGeometry(row, clientLeft, clientWidth, rects);
  for (int32_t i = 0; i < row.count; ++i) {
    MoveWindow(static_cast<HWND>(handles[i]), rects[i].x, rects[i].y, rects[i].width,
               rects[i].height, TRUE);
  }
}

HWND CreateTooltipWindow(HWND parent, HINSTANCE instance) {
  // Always-tip: the buttons explain themselves even while the window is inactive.
  return CreateWindowExA(0, "tooltips_class32", nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr, instance,
                         nullptr);
}
