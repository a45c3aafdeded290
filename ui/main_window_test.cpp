// The real main window under Wine: its 22 controls, their layout, the tooltips and the tracking
// limits.
#include "ui/main_window.h"

#include <gtest/gtest.h>
#include <commctrl.h>
#include <shlobj.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "testing/main_window_host.h"
#include "ui/control_ids.h"
#include "ui/control_table.h"
#include "ui/row_layout.h"

namespace {

// What the window procedure asked of the system, seen from hooks on this thread:
// every CreateWindowExA call's arguments, and the sizes each window was given
// since the log was last cleared, in order.
struct CreatedWindow {
  HWND window;
  std::string className;
  // Tells a null window name from an empty one: the tooltip is made with null, the status bar with
  // "".
  bool hasText;
  std::string text;
  DWORD style;
  DWORD exStyle;
  // The rectangle asked for in the creation call, not the one the window ended up with.
  ControlRect rect;
  HWND parent;
  // For a child window the menu argument of CreateWindowExA carries the control id.
  INT_PTR id;
};
// Global because a hook procedure gets no user pointer; SetUp empties both logs before each
// fixture test.
std::vector<CreatedWindow> createdWindows;
// Oldest size first. PlacedRect depends on that order when it takes the front entry of a combo
// box.
std::map<HWND, std::vector<ControlRect>> requestedRects;

// Runs before the new window receives its first message, so parents are logged before the children
// they create in WM_CREATE.
LRESULT CALLBACK RecordCreation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    const CREATESTRUCTA* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
    // A class may be named by an atom instead of a string. Its high word is then 0 and the value
    // must not be read as text, so an empty name is stored.
    const bool namedClass = HIWORD(reinterpret_cast<UINT_PTR>(create->lpszClass)) != 0;
    CreatedWindow made = {reinterpret_cast<HWND>(wParam),
                          namedClass ? create->lpszClass : "",
                          create->lpszName != nullptr,
                          create->lpszName != nullptr ? create->lpszName : "",
                          static_cast<DWORD>(create->style),
                          create->dwExStyle,
                          {create->x, create->y, create->cx, create->cy},
                          create->hwndParent,
                          reinterpret_cast<INT_PTR>(create->hMenu)};
    createdWindows.push_back(made);
    // The creation size opens the window's list, so a combo box that has not been resized since
    // still has a first height to compare.
    requestedRects[made.window].push_back(made.rect);
  }
  // For this hook a nonzero answer to HCBT_CREATEWND would stop the creation, so the next hook's
  // answer is passed on unchanged.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Sees the message before the window procedure does, so it logs the size asked for, before a
// control adjusts it.
LRESULT CALLBACK RecordPlacement(int code, WPARAM wParam, LPARAM lParam) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && call->message == WM_WINDOWPOSCHANGING) {
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(call->lParam);
    // With SWP_NOSIZE set, cx and cy carry no request, and logging them would put a false height
    // in the list.
    if (!(pos->flags & SWP_NOSIZE))
      requestedRects[call->hwnd].push_back({pos->x, pos->y, pos->cx, pos->cy});
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

class MainWindowTest : public ::testing::Test {
 protected:
  // The hooks go in before the window is made; otherwise the creation log would miss the status
  // bar, the tooltip and the controls. A failed ASSERT here skips the test body, but TearDown
  // still runs.
  void SetUp() override {
    createdWindows.clear();
    requestedRects.clear();
    creationHook = SetWindowsHookExA(WH_CBT, RecordCreation, nullptr, GetCurrentThreadId());
    placementHook =
        SetWindowsHookExA(WH_CALLWNDPROC, RecordPlacement, nullptr, GetCurrentThreadId());
    ASSERT_NE(nullptr, CreateHostedMainWindow(host));
  }
  void TearDown() override {
    DestroyHostedMainWindow(host);
    UnhookWindowsHookEx(creationHook);
    UnhookWindowsHookEx(placementHook);
  }

  HWND window() const { return host.window; }
  // Dereferences the stored pointer, so it may only be called while the window exists.
  MainWindowState& State() const { return *MainWindowStateOf(window()); }

  int ClientWidth() const {
    RECT client = {};
    GetClientRect(window(), &client);
    return client.right - client.left;
  }

  // Resizes the outer window so that its client area becomes clientWidth wide.
  void SetClientWidth(int clientWidth) {
    RECT outer = {};
    GetWindowRect(window(), &outer);
    // Emptied just before the resize, so that the first height found for the combo box is the one
    // this resize asked for.
    requestedRects.clear();
    // The frame is added because SetWindowPos takes outer sizes: with a frame of 16 pixels, a
    // client width of 584 needs an outer width of 600. A client width of 0 asks for the bare
    // frame, which is the least width allowed.
    SetWindowPos(window(), nullptr, 0, 0, State().frameWidth + clientWidth,
                 outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // The window keeps the address of host.context, so the host has to live until TearDown has
  // destroyed the window.
  MainWindowHost host;
  HHOOK creationHook = nullptr;
  HHOOK placementHook = nullptr;
};

std::string WindowText(HWND control) {
  char text[256] = {};
  GetWindowTextA(control, text, sizeof(text));
  return text;
}

std::string ClassOf(HWND control) {
  char name[64] = {};
  GetClassNameA(control, name, sizeof(name));
  return name;
}

// The control's rectangle in its parent's client coordinates. A drop-down list
// shrinks itself to its selection field and keeps the rest for its list, so its
// height is the first one it was given since the log was cleared.
ControlRect PlacedRect(HWND control) {
  RECT rect = {};
  GetWindowRect(control, &rect);
  // Null stands for the screen; the rectangle is converted as two points, its top left and bottom
  // right corners.
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  int height = rect.bottom - rect.top;
  if (ClassOf(control) == "ComboBox") {
    const std::vector<ControlRect>& given = requestedRects[control];
    // -1 matches no real height, so a combo box that got no size since the log was cleared fails
    // the comparison instead of passing unnoticed.
    height = given.empty() ? -1 : given.front().height;
  }
  return {rect.left, rect.top, rect.right - rect.left, height};
}

// Compares the four values one by one, so a failure names the wrong one together with the label.
void ExpectPlaced(HWND control, const ControlRect& want, const std::string& label) {
  const ControlRect got = PlacedRect(control);
  EXPECT_EQ(want.x, got.x) << label;
  EXPECT_EQ(want.y, got.y) << label;
  EXPECT_EQ(want.width, got.width) << label;
  EXPECT_EQ(want.height, got.height) << label;
}

// Every control where the row geometry puts it for the window's current client width.
void ExpectRowsFollowTheClientWidth(HWND window, int clientWidth) {
  for (int32_t r = 0; r < kRowCount; ++r) {
    ControlRect rects[kMaxRowControls];
    // The expected places come from the row geometry function itself, so this checks that the
    // window applies it. TheDesignsWidthCasesLandOnTheirPixels checks its results against fixed
    // numbers.
    ComputeRowGeometry(controlRows[r], 0, clientWidth, rects);
    for (int32_t i = 0; i < controlRows[r].count; ++i) {
      const int32_t id = controlRows[r].specs[i].id;
      ExpectPlaced(
          GetDlgItem(window, id), rects[i],
          "control " + std::to_string(id) + " at client width " + std::to_string(clientWidth));
    }
  }
}

// Flattens the rows into one list in table order. The pointers lead into the tables, so nothing is
// copied and nobody has to free them.
std::vector<const ControlSpec*> AllSpecs() {
  std::vector<const ControlSpec*> specs;
  for (const ControlRow& row : controlRows) {
    for (int32_t i = 0; i < row.count; ++i) specs.push_back(&row.specs[i]);
  }
  return specs;
}

// The children of the main window in the order they were made.
std::vector<CreatedWindow> ChildrenMade(HWND window) {
  std::vector<CreatedWindow> children;
  for (const CreatedWindow& made : createdWindows) {
    // The tooltip passes this test too, because its owner is given in the parent argument. The
    // main window itself has no parent and drops out.
    if (made.parent == window) children.push_back(made);
  }
  return children;
}

TEST_F(MainWindowTest, StatusBarThenTooltipThenTheControlsInTableOrder) {
  const std::vector<CreatedWindow> made = ChildrenMade(window());
  // Checked with ASSERT because the lines below index the list; the sum is the status bar and the
  // tooltip plus 22 controls.
  ASSERT_EQ(2u + 22u, made.size());
  EXPECT_EQ(State().statusBar, made[0].window);
  EXPECT_EQ("msctls_statusbar32", made[0].className);
  EXPECT_EQ("", made[0].text);
  EXPECT_EQ(0x50000103u, made[0].style);
  EXPECT_EQ(static_cast<DWORD>(WS_EX_CLIENTEDGE), made[0].exStyle);
  EXPECT_EQ(0, made[0].id);
  EXPECT_EQ(State().tooltipWindow, made[1].window);
  EXPECT_EQ("tooltips_class32", made[1].className);
  EXPECT_FALSE(made[1].hasText);
  EXPECT_EQ(static_cast<DWORD>(TTS_ALWAYSTIP), made[1].style);
  EXPECT_EQ(0u, made[1].exStyle);
  EXPECT_EQ(0, made[1].id);

  // Skips the status bar and the tooltip, then moves on with each table entry, so one control made
  // out of order shows up as a mismatch from there on.
  size_t next = 2;
  for (const ControlRow& row : controlRows) {
    ControlRect rects[kMaxRowControls];
    ComputeRowGeometry(row, 0, ClientWidth(), rects);
    for (int32_t i = 0; i < row.count; ++i, ++next) {
      const ControlSpec& entry = row.specs[i];
      const CreatedWindow& control = made[next];
      SCOPED_TRACE("control " + std::to_string(entry.id));
      // The loop variable refers to the array element itself, so subtracting the array's start
      // gives the row index. A copied row would break this.
      EXPECT_EQ(static_cast<HWND>(State().controlHandles[&row - controlRows][i]), control.window);
      EXPECT_EQ(std::string(entry.className), control.className);
      EXPECT_EQ(std::string(entry.caption), control.text);
      EXPECT_EQ(entry.id, control.id);
      // The table leaves out WS_CHILD and WS_VISIBLE; they are added when the control is created.
      EXPECT_EQ(entry.style | WS_CHILD | WS_VISIBLE, control.style);
      EXPECT_EQ(static_cast<DWORD>(WS_EX_CLIENTEDGE), control.exStyle);
      EXPECT_EQ(rects[i].x, control.rect.x);
      EXPECT_EQ(rects[i].y, control.rect.y);
      EXPECT_EQ(rects[i].width, control.rect.width);
      EXPECT_EQ(rects[i].height, control.rect.height);
    }
  }
}

// The low four bits of a button style hold its kind. They are masked out first because flags such
// as BS_VCENTER and WS_GROUP share the same number.
bool IsRadio(const ControlSpec& entry) {
  return std::string(entry.className) == "Button" && (entry.style & 0xF) == BS_AUTORADIOBUTTON;
}

// The styles as the controls keep them. Two controls change their own: a checked
// radio button takes WS_TABSTOP, and a drop-down list hands WS_VSCROLL to its list
// and draws its own edge instead of WS_EX_CLIENTEDGE.
TEST_F(MainWindowTest, EveryControlIsTheWindowItsTableLineDescribes) {
  EXPECT_EQ(window(), host.context.mainWindow);
  // WM_CREATE points the global at the record passed to CreateMainWindow, not at a copy.
  EXPECT_EQ(&host.context, appContext);
  ASSERT_EQ(22u, AllSpecs().size());
  for (const ControlRow& row : controlRows) {
    for (int32_t i = 0; i < row.count; ++i) {
      const ControlSpec& entry = row.specs[i];
      SCOPED_TRACE("control " + std::to_string(entry.id));
      HWND control = GetDlgItem(window(), entry.id);
      ASSERT_NE(nullptr, control);
      EXPECT_EQ(control, static_cast<HWND>(State().controlHandles[&row - controlRows][i]));
      EXPECT_EQ(window(), GetParent(control));
      EXPECT_EQ(entry.id, GetDlgCtrlID(control));
      EXPECT_EQ(std::string(entry.className), ClassOf(control));
      EXPECT_EQ(std::string(entry.caption), WindowText(control));
      DWORD style = entry.style | WS_CHILD | WS_VISIBLE;
      DWORD exStyle = WS_EX_CLIENTEDGE;
      if (IsRadio(entry) && entry.initialCheck) style |= WS_TABSTOP;
      if (entry.id == IDC_FOLDER_COMBO) {
        style &= ~WS_VSCROLL;
        exStyle = 0;
      }
      EXPECT_EQ(style, static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)));
      // Only the edge bit is compared, so other extended bits the system may set do not matter.
      EXPECT_EQ(exStyle,
                static_cast<DWORD>(GetWindowLongA(control, GWL_EXSTYLE)) & WS_EX_CLIENTEDGE);
      // Each control must report the very font handle in the context, which
      // DestroyHostedMainWindow deletes after the window is gone.
      EXPECT_EQ(reinterpret_cast<LRESULT>(host.context.uiFont),
                SendMessageA(control, WM_GETFONT, 0, 0));
    }
  }
  EXPECT_EQ(GetDlgItem(window(), IDC_FOLDER_COMBO), State().historyCombo);
}

// Needs no window: it only compares table entries with the named style constants, one entry for
// each combination listed.
TEST(ControlStyles, TheTablesNumbersAreTheWindowsBits) {
  const struct {
    int id;
    DWORD style;
  } cases[] = {
      {IDC_PATH_LABEL, SS_CENTERIMAGE},
      {IDC_FOLDER_COMBO, WS_VSCROLL | WS_TABSTOP | CBS_AUTOHSCROLL | CBS_DROPDOWNLIST},
      {IDC_DATE_TODAY, WS_GROUP | BS_VCENTER | BS_AUTORADIOBUTTON},
      {IDC_ERR_MESSAGEBOX, BS_VCENTER | BS_AUTORADIOBUTTON},
      {kCommandVersion, BS_CENTER | BS_VCENTER | BS_PUSHBUTTON},
  };
  for (const auto& c : cases) EXPECT_EQ(c.style, FindControlSpec(c.id)->style) << c.id;
}

TEST_F(MainWindowTest, ExactlyTheFirstButtonOfEachOptionRowStartsChecked) {
  // One id for each option row; any other control of class Button must report itself unchecked,
  // the push buttons included.
  const std::set<int> checked = {IDC_DATE_TODAY, IDC_MARGIN_DEFAULT, IDC_ERR_DELETE};
  int buttons = 0;
  for (const ControlSpec* entry : AllSpecs()) {
    if (std::string(entry->className) != "Button") continue;
    ++buttons;
    const LRESULT want = checked.count(entry->id) ? BST_CHECKED : BST_UNCHECKED;
    EXPECT_EQ(want, SendMessageA(GetDlgItem(window(), entry->id), BM_GETCHECK, 0, 0)) << entry->id;
  }
  // Guards the loop: if a class name changed and buttons were skipped, the checks above would
  // still pass, but the count would not.
  EXPECT_EQ(14, buttons);
}

TEST_F(MainWindowTest, ControlsAreLaidOutByWeightAfterCreationAndEveryResize) {
  ExpectRowsFollowTheClientWidth(window(), ClientWidth());
  // Covers narrower, empty and wider client areas. 584 comes twice, the second time after 1000, to
  // show that the layout depends on the current width alone and not on earlier ones.
  for (int width : {599, 584, 300, 0, 1000, 584}) {
    SetClientWidth(width);
    // Had the system clamped the width, the expected geometry would be for the wrong size, so the
    // test stops here first.
    ASSERT_EQ(width, ClientWidth());
    ExpectRowsFollowTheClientWidth(window(), width);
  }
}

TEST_F(MainWindowTest, TheDesignsWidthCasesLandOnTheirPixels) {
  const struct {
    int clientWidth;
    int label;
    int combo;
    // Fractions are dropped: a fifth of 584 is 116.8 and gives 116, four fifths are 467.2 and give
    // 467. Together they fill 583 pixels, leaving one free at the right edge.
    int share;
  } cases[] = {{584, 116, 467, 116}, {599, 119, 479, 119}, {0, 0, 0, 0}};
  for (const auto& c : cases) {
    SetClientWidth(c.clientWidth);
    ASSERT_EQ(c.clientWidth, ClientWidth());
    const std::string label = "client width " + std::to_string(c.clientWidth);
    ExpectPlaced(GetDlgItem(window(), IDC_PATH_LABEL), {0, 0, c.label, 26}, label);
    // The 156 is the height given to the combo box with its list, six rows of 26; the closed field
    // on screen is lower.
    ExpectPlaced(State().historyCombo, {c.label, 0, c.combo, 156}, label);
    for (int32_t r = 1; r < kRowCount; ++r) {
      for (int32_t i = 0; i < 5; ++i) {
        // Rows are 26 pixels high, so at client width 584 the fourth control of row 2 belongs at x
        // 3 * 116 = 348 and y 52.
        ExpectPlaced(GetDlgItem(window(), controlRows[r].specs[i].id),
                     {i * c.share, 26 * r, c.share, 26}, label);
      }
    }
  }
}

TEST_F(MainWindowTest, AMinimisedWindowIsLaidOutAndRestoredAgain) {
  // The host creates the window hidden, so it is shown first to have a normal size to come back
  // to.
  ShowWindow(window(), SW_SHOWNORMAL);
  const int normalWidth = ClientWidth();
  // Cleared before each change of state, so the combo box is judged by the height from that change
  // and not by an older one.
  requestedRects.clear();
  ShowWindow(window(), SW_MINIMIZE);
  ExpectRowsFollowTheClientWidth(window(), ClientWidth());
  requestedRects.clear();
  ShowWindow(window(), SW_RESTORE);
  EXPECT_EQ(normalWidth, ClientWidth());
  ExpectRowsFollowTheClientWidth(window(), normalWidth);
}

struct RegisteredTool {
  TOOLINFOA info;
  std::string text;     // as TTM_ENUMTOOLSA copied it
  std::string getText;  // as TTM_GETTEXTA gives it
};

// Reads every tool back in two ways, by enumeration and by asking for its text, so the caller can
// check that both agree.
std::vector<RegisteredTool> EnumerateTools(HWND tooltip) {
  std::vector<RegisteredTool> tools;
  const LRESULT count = SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // The control copies up to its own limit of a tip's length, so both buffers are generous.
    static char text[1100];
    static char again[1100];
    RegisteredTool tool = {};
    // The buffers are static and shared by all rounds; emptying them keeps the previous tool's
    // text from passing as this one's.
    text[0] = '\0';
    // The control uses cbSize to recognise the structure, so it must be set before the message is
    // sent.
    tool.info.cbSize = sizeof(TOOLINFOA);
    tool.info.lpszText = text;
    // A failed read ends the list early; the caller then notices through its count of 14 distinct
    // buttons.
    if (!SendMessageA(tooltip, TTM_ENUMTOOLSA, i, reinterpret_cast<LPARAM>(&tool.info))) break;
    tool.text = text;
    // The copy keeps the window and id that identify the tool, and only its text pointer is
    // redirected to the second buffer.
    TOOLINFOA query = tool.info;
    again[0] = '\0';
    query.lpszText = again;
    SendMessageA(tooltip, TTM_GETTEXTA, sizeof(again), reinterpret_cast<LPARAM>(&query));
    tool.getText = again;
    // The pointer leads to the shared buffer, which the next round overwrites; the text is kept in
    // the strings instead.
    tool.info.lpszText = nullptr;
    tools.push_back(tool);
  }
  return tools;
}

TEST_F(MainWindowTest, EveryButtonAndOnlyTheButtonsHaveTheirCaptionAsTooltip) {
  ASSERT_NE(nullptr, State().tooltipWindow);
  EXPECT_EQ("tooltips_class32", ClassOf(State().tooltipWindow));
  EXPECT_NE(0, GetWindowLongA(State().tooltipWindow, GWL_STYLE) & TTS_ALWAYSTIP);
  // A tooltip is a popup window, so the main window is its owner and not its parent.
  EXPECT_EQ(window(), GetWindow(State().tooltipWindow, GW_OWNER));
  EXPECT_EQ(200, SendMessageA(State().tooltipWindow, TTM_GETMAXTIPWIDTH, 0, 0));
  EXPECT_EQ(14, SendMessageA(State().tooltipWindow, TTM_GETTOOLCOUNT, 0, 0));

  RECT client = {};
  GetClientRect(window(), &client);
  std::set<HWND> seen;
  for (const RegisteredTool& tool : EnumerateTools(State().tooltipWindow)) {
    // With TTF_IDISHWND the tool's id is the button's window handle, which is checked by the flags
    // below.
    HWND button = reinterpret_cast<HWND>(tool.info.uId);
    const int id = GetDlgCtrlID(button);
    SCOPED_TRACE("tool of control " + std::to_string(id));
    EXPECT_EQ("Button", ClassOf(button));
    // The insertion reports false for a handle already in the set, so a button registered twice
    // fails here.
    EXPECT_TRUE(seen.insert(button).second) << "registered once";
    EXPECT_EQ(static_cast<UINT>(TTF_IDISHWND | TTF_SUBCLASS),
              tool.info.uFlags & (TTF_IDISHWND | TTF_SUBCLASS));
    EXPECT_EQ(window(), tool.info.hwnd);
    EXPECT_EQ(WindowText(button), tool.text);
    EXPECT_EQ(WindowText(button), tool.getText);
    EXPECT_EQ(std::string(FindControlSpec(id)->caption), tool.text);
    // Holds because the window has not been resized since the tools were added.
    EXPECT_TRUE(EqualRect(&client, &tool.info.rect)) << "the client rectangle at creation";
  }
  // Together with the count of 14 buttons in the option row test, 14 distinct handles mean that no
  // button lacks a tooltip.
  EXPECT_EQ(14u, seen.size());
}

// What the window procedure answered to WM_GETMINMAXINFO, seen by hooks around it.
struct MinMaxSeen {
  // Counts the answered messages; the other fields describe only the first of them.
  int calls;
  MINMAXINFO before;
  MINMAXINFO after;
  LRESULT result;
};
MinMaxSeen minMaxSeen;

// Keeps the system's proposal before the handler changes it, for as long as no call has been
// answered yet.
LRESULT CALLBACK WatchMinMaxBefore(int code, WPARAM wParam, LPARAM lParam) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && call->message == WM_GETMINMAXINFO && minMaxSeen.calls == 0) {
    minMaxSeen.before = *reinterpret_cast<const MINMAXINFO*>(call->lParam);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK WatchMinMaxAfter(int code, WPARAM wParam, LPARAM lParam) {
  const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  // The increment sits last in the condition, so only a finished WM_GETMINMAXINFO is counted, and
  // only the first one is stored.
  if (code == HC_ACTION && call->message == WM_GETMINMAXINFO && minMaxSeen.calls++ == 0) {
    minMaxSeen.after = *reinterpret_cast<const MINMAXINFO*>(call->lParam);
    minMaxSeen.result = call->lResult;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(MainWindowCreation, MinMaxBeforeTheSizeIsRecordedLeavesTheSystemsProposal) {
  // Nothing recorded yet when creation asks for the limits: a new window's state starts empty.
  minMaxSeen = {};
  // Uses no fixture, because the limits are first asked for during creation and both hooks must be
  // in place by then.
  HHOOK before =
      SetWindowsHookExA(WH_CALLWNDPROC, WatchMinMaxBefore, nullptr, GetCurrentThreadId());
  HHOOK after =
      SetWindowsHookExA(WH_CALLWNDPROCRET, WatchMinMaxAfter, nullptr, GetCurrentThreadId());
  MainWindowHost host;
  HWND window = CreateHostedMainWindow(host);
  // Removed before the first ASSERT, so a failure cannot leave the hooks installed for later
  // tests.
  UnhookWindowsHookEx(before);
  UnhookWindowsHookEx(after);
  ASSERT_NE(nullptr, window);
  ASSERT_GE(minMaxSeen.calls, 1) << "creation asks for the limits";
  EXPECT_EQ(0, minMaxSeen.result);
  // The recorded sizes are still 0 at this point and go straight into the minimum; only the
  // maximum keeps the proposed values.
  EXPECT_EQ(0, minMaxSeen.after.ptMinTrackSize.x);
  EXPECT_EQ(0, minMaxSeen.after.ptMinTrackSize.y);
  EXPECT_EQ(minMaxSeen.before.ptMaxTrackSize.x, minMaxSeen.after.ptMaxTrackSize.x);
  EXPECT_EQ(minMaxSeen.before.ptMaxTrackSize.y, minMaxSeen.after.ptMaxTrackSize.y);
  // Recorded as the last step of WM_CREATE.
  EXPECT_EQ(200, MainWindowStateOf(window)->creationHeight);
  EXPECT_GT(MainWindowStateOf(window)->frameWidth, 0);
  DestroyHostedMainWindow(host);
}

// Sends a made-up proposal whose numbers differ from the window's own, so a field that was changed
// can be told from one that was left alone.
MINMAXINFO AskMinMax(HWND window) {
  MINMAXINFO info = {};
  info.ptMaxSize = {1300, 1050};
  info.ptMaxPosition = {-4, -4};
  info.ptMinTrackSize = {112, 27};
  info.ptMaxTrackSize = {1292, 1036};
  // EXPECT is required here: ASSERT returns without a value and does not compile in a function
  // that returns one.
  EXPECT_EQ(0, SendMessageA(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)));
  return info;
}

TEST_F(MainWindowTest, TheHeightIsFixedAndTheWidthShrinksToTheBareFrame) {
  RECT outer = {};
  GetWindowRect(window(), &outer);
  EXPECT_EQ(600, outer.right - outer.left);
  EXPECT_EQ(200, outer.bottom - outer.top);
  EXPECT_EQ(200, State().creationHeight);
  // The frame is the part of the outer width that the client area does not cover, left and right
  // together.
  EXPECT_EQ(600 - ClientWidth(), State().frameWidth);

  const MINMAXINFO info = AskMinMax(window());
  EXPECT_EQ(State().frameWidth, info.ptMinTrackSize.x);
  EXPECT_EQ(200, info.ptMinTrackSize.y);
  // The greatest width stays as proposed, while the greatest height drops from 1036 to 200. The
  // maximised size and position below are passed through untouched.
  EXPECT_EQ(1292, info.ptMaxTrackSize.x);
  EXPECT_EQ(200, info.ptMaxTrackSize.y);
  EXPECT_EQ(1300, info.ptMaxSize.x);
  EXPECT_EQ(1050, info.ptMaxSize.y);
  EXPECT_EQ(-4, info.ptMaxPosition.x);
  EXPECT_EQ(-4, info.ptMaxPosition.y);
}

TEST_F(MainWindowTest, NothingRecordedMeansNoLimitsAndRecordingSetsThem) {
  // Puts the state back to what it is before the end of WM_CREATE.
  State().creationHeight = 0;
  State().frameWidth = 0;
  MINMAXINFO info = AskMinMax(window());
  // Zero replaces the proposed minimum of 112 x 27, whereas the proposed maximum height of 1036
  // stays.
  EXPECT_EQ(0, info.ptMinTrackSize.x);
  EXPECT_EQ(0, info.ptMinTrackSize.y);
  EXPECT_EQ(1036, info.ptMaxTrackSize.y);

  // The window still measures 600 x 200, so recording again brings back the limits it had after
  // creation.
  RecordTrackSize(State(), window());
  info = AskMinMax(window());
  EXPECT_EQ(600 - ClientWidth(), info.ptMinTrackSize.x);
  EXPECT_EQ(200, info.ptMinTrackSize.y);
  EXPECT_EQ(200, info.ptMaxTrackSize.y);
}

// Sizing goes through WM_WINDOWPOSCHANGING, where the system applies the tracking limits.
TEST_F(MainWindowTest, ResizingKeepsTheHeightAndStopsAtTheFrame) {
  const struct {
    int width;
    int height;
    int wantWidth;
  } cases[] = {{800, 400, 800}, {700, 50, 700}, {5, 200, 0}, {0, 0, 0}, {650, 199, 650}};
  for (const auto& c : cases) {
    SetWindowPos(window(), nullptr, 0, 0, c.width, c.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT outer = {};
    GetWindowRect(window(), &outer);
    const int wantWidth = c.wantWidth == 0 ? State().frameWidth : c.wantWidth;
    EXPECT_EQ(200, outer.bottom - outer.top) << c.width << " x " << c.height;
    EXPECT_EQ(wantWidth, outer.right - outer.left) << c.width << " x " << c.height;
  }
  requestedRects.clear();
  // Both limits act at once: 5 is raised to the frame width and 500 is lowered to 200, which
  // leaves a client area without width.
  SetWindowPos(window(), nullptr, 0, 0, 5, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(0, ClientWidth()) << "the bare frame";
  ExpectRowsFollowTheClientWidth(window(), 0);
}

// The answers of the routing table, for messages whose handlers say so whatever they do.
TEST_F(MainWindowTest, EachMessageIsAnsweredAsTheRoutingTableSays) {
  // The 10 x 10 in lParam does not match the window, which is fine because OnSize looks at neither
  // parameter.
  EXPECT_EQ(0, SendMessageA(window(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(10, 10)));
  MINMAXINFO info = {};
  EXPECT_EQ(0, SendMessageA(window(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)));
  DRAWITEMSTRUCT draw = {};
  EXPECT_EQ(1, SendMessageA(window(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw)));
  EXPECT_EQ(1, SendMessageA(window(), WM_APP_PANETEXT, 1, reinterpret_cast<LPARAM>("thread=0")));
  // A command nobody defines is still answered with 0.
  EXPECT_EQ(0, SendMessageA(window(), WM_COMMAND, MAKEWPARAM(4711, BN_CLICKED), 0));
  // A click in the window's own client area, not on its history list, is the system's
  // business (there, in the client area, it shows no menu that would wait for the user).
  POINT inside = {300, 150};
  // WM_CONTEXTMENU carries screen coordinates, so the client point has to be converted before it
  // is packed.
  ClientToScreen(window(), &inside);
  const LPARAM where = MAKELPARAM(inside.x, inside.y);
  const WPARAM self = reinterpret_cast<WPARAM>(window());
  // Asks the system directly and compares, so the test does not depend on which value the system
  // returns.
  EXPECT_EQ(DefWindowProcA(window(), WM_CONTEXTMENU, self, where),
            SendMessageA(window(), WM_CONTEXTMENU, self, where));
  // Anything else goes to the system: the window text comes back as the caption.
  char caption[32] = {};
  // The answer is the number of characters copied without the closing null: 7 for the caption.
  EXPECT_EQ(7,
            SendMessageA(window(), WM_GETTEXT, sizeof(caption), reinterpret_cast<LPARAM>(caption)));
  EXPECT_STREQ("Norvane", caption);
}

TEST_F(MainWindowTest, DroppedDataIsReleasedEvenWhenItHoldsNothing) {
  // GHND gives movable, zeroed memory. The two extra bytes after the header are therefore null
  // characters, which make an empty file list.
  HGLOBAL drop = GlobalAlloc(GHND, sizeof(DROPFILES) + 2);
  ASSERT_NE(nullptr, drop);
  auto* files = static_cast<DROPFILES*>(GlobalLock(drop));
  // The list starts at this offset, directly behind the header.
  files->pFiles = sizeof(DROPFILES);
  GlobalUnlock(drop);
  EXPECT_EQ(0, SendMessageA(window(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0));
  // For a handle that has been freed, GlobalFlags answers with this value instead of the block's
  // flags.
  EXPECT_EQ(static_cast<UINT>(GMEM_INVALID_HANDLE), GlobalFlags(drop)) << "DragFinish freed it";
}

TEST_F(MainWindowTest, CloseDestroysTheWindowAndEndsTheLoopWithZero) {
  MSG message;
  // Every main window destroyed earlier on this thread has posted a WM_QUIT. Leftovers are removed
  // first, so the one found below must come from this close.
  while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  EXPECT_EQ(1, SendMessageA(window(), WM_CLOSE, 0, 0));
  EXPECT_FALSE(IsWindow(window()));
  ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  // The parameter of WM_QUIT is the exit code that OnDestroy gave to PostQuitMessage.
  EXPECT_EQ(0u, message.wParam);
  // The window is already gone; with null here TearDown skips DestroyWindow and only deletes the
  // font.
  host.window = nullptr;
}

}  // namespace
