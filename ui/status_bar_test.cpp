// The real status bar under Wine: placement and parts, WM_APP_PANETEXT, and how pane 1 is drawn.
#include "ui/status_bar.h"

#include <gtest/gtest.h>
#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/app_context.h"
#include "testing/main_window_host.h"
#include "ui/control_ids.h"
#include "ui/main_window.h"

namespace {

// Runs the status bar inside a hosted main window and checks it from three sides: what the control
// reports, what the window state holds, and which pixels are drawn. Drawing is tested first with
// WM_DRAWITEM messages made by hand on a memory Canvas, then with real repaints that a hook copies
// into paneCapture. Each test gets its own host, but runningJobs and paneCapture are global, so
// TearDown resets the first and RepaintPane the second.
class StatusBarTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(nullptr, CreateHostedMainWindow(host)); }
  void TearDown() override {
    // The count outlives the window; left at 1, it would turn the next test's pane text red.
    InterlockedExchange(&runningJobs, 0);
    DestroyHostedMainWindow(host);
  }

  HWND window() const { return host.window; }
  MainWindowState& State() const { return *MainWindowStateOf(window()); }

  LRESULT SendPaneText(WPARAM pane, const char* text) {
    return SendMessageA(window(), WM_APP_PANETEXT, pane, reinterpret_cast<LPARAM>(text));
  }

  MainWindowHost host;
};

RECT ClientRect(HWND window) {
  RECT rect = {};
  GetClientRect(window, &rect);
  return rect;
}

RECT RectInParent(HWND control) {
  RECT rect = {};
  GetWindowRect(control, &rect);
  // A RECT is passed as two POINTs, its top left and bottom right corners. The nullptr source
  // stands for screen coordinates, which is what GetWindowRect returns.
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::vector<int> Parts(HWND bar) {
  int edges[8] = {};
  // The message returns the number of parts, which sets the vector's length; this holds for a bar
  // of up to 8 parts.
  const LRESULT count = SendMessageA(bar, SB_GETPARTS, 8, reinterpret_cast<LPARAM>(edges));
  return std::vector<int>(edges, edges + count);
}

std::string PaneTextOf(HWND bar, int pane, LRESULT& result) {
  char text[300] = {};
  // For a plain pane the low word of the result is the text length and the high word the drawing
  // type, so callers get it along with the text.
  result = SendMessageA(bar, SB_GETTEXTA, pane, reinterpret_cast<LPARAM>(text));
  return text;
}

void ResizeClient(HWND window, int clientWidth) {
  // frameWidth is what the window has beyond its client area, so adding it makes the client area
  // clientWidth wide.
  SetWindowPos(window, nullptr, 0, 0, MainWindowStateOf(window)->frameWidth + clientWidth, 200,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

TEST_F(StatusBarTest, IsTheFirstChildAndMadeAsAStatusBarWithAGrip) {
  ASSERT_NE(nullptr, State().statusBar);
  char name[64] = {};
  GetClassNameA(State().statusBar, name, sizeof(name));
  EXPECT_STREQ("msctls_statusbar32", name);
  EXPECT_EQ(window(), GetParent(State().statusBar));
  EXPECT_EQ(0, GetDlgCtrlID(State().statusBar));
  // Masked on both sides, so style bits that the system or the control adds do not matter.
  EXPECT_EQ(static_cast<DWORD>(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP | CCS_BOTTOM),
            static_cast<DWORD>(GetWindowLongA(State().statusBar, GWL_STYLE)) &
                (WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP | CCS_BOTTOM));
  EXPECT_NE(0, GetWindowLongA(State().statusBar, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  // Children are kept in creation order, so the first one made comes first.
  EXPECT_EQ(State().statusBar, GetWindow(window(), GW_CHILD));
  RECT outer = {};
  GetWindowRect(State().statusBar, &outer);
  EXPECT_GT(State().statusBarHeight, 0);
  EXPECT_EQ(State().statusBarHeight, outer.bottom - outer.top);
  // No font is given to it: it keeps its own.
  EXPECT_NE(reinterpret_cast<LRESULT>(host.context.uiFont),
            SendMessageA(State().statusBar, WM_GETFONT, 0, 0));
}

TEST_F(StatusBarTest, BothPanesStartEmptyAndPlain) {
  EXPECT_EQ(2u, Parts(State().statusBar).size());
  for (int pane : {0, 1}) {
    LRESULT result = 0;
    EXPECT_EQ("", PaneTextOf(State().statusBar, pane, result));
    EXPECT_EQ(0, result) << "length 0, no drawing type";
  }
}

TEST_F(StatusBarTest, LiesAlongTheBottomAndIsDividedAfterEverySize) {
  // Find how much the bar's own edge takes, to aim at the design's client widths 580 and 50.
  const RECT bar = RectInParent(State().statusBar);
  const int edge = (bar.right - bar.left) -
                   (ClientRect(State().statusBar).right - ClientRect(State().statusBar).left);
  // Each first edge is the bar's client width minus 90. At 50 it is -40 and has to reach the
  // control unclamped.
  const struct {
    int barClientWidth;
    int firstEdge;
  } cases[] = {{580, 490}, {50, -40}, {300, 210}, {1000, 910}};
  for (const auto& c : cases) {
    ResizeClient(window(), c.barClientWidth + edge);
    const RECT client = ClientRect(window());
    const RECT placed = RectInParent(State().statusBar);
    SCOPED_TRACE("status bar client width " + std::to_string(c.barClientWidth));
    EXPECT_EQ(c.barClientWidth, ClientRect(State().statusBar).right);
    EXPECT_EQ(client.left, placed.left);
    EXPECT_EQ(client.right, placed.right);
    EXPECT_EQ(client.bottom - State().statusBarHeight, placed.top);
    EXPECT_EQ(client.bottom, placed.bottom);
    const std::vector<int> parts = Parts(State().statusBar);
    ASSERT_EQ(2u, parts.size());
    EXPECT_EQ(c.firstEdge, parts[0]);
    // The control reports the -1 it was given, meaning up to the right border, and not a pixel
    // position.
    EXPECT_EQ(-1, parts[1]);
  }
}

TEST_F(StatusBarTest, PaneOneTakesTheTextAndBecomesOwnerDrawn) {
  EXPECT_EQ(1, SendPaneText(1, "thread=1"));
  EXPECT_STREQ("thread=1", State().PaneText[1]);
  // An owner-drawn pane answers with its item data, 0, and has no text of its own.
  char text[32] = "untouched";
  EXPECT_EQ(0, SendMessageA(State().statusBar, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text)));
  EXPECT_STREQ("untouched", text);
  EXPECT_EQ(1, SendPaneText(1, "thread=0"));
  EXPECT_STREQ("thread=0", State().PaneText[1]);
}

TEST_F(StatusBarTest, OtherPanesChangeNothingAndStillAnswerOne) {
  // The window text of a status bar is the text of its first pane. This gives pane 0 a known
  // content that a message taken by mistake would replace.
  SetWindowTextA(State().statusBar, "progress");
  ASSERT_EQ(1, SendPaneText(1, "thread=1"));
  // 0x1001 is pane 1 with the SBT_OWNERDRAW bit already set. It must be refused as well: the
  // number is compared whole, without masking.
  const WPARAM ignored[] = {0, 2, 3, 0x1000, 0x1001, static_cast<WPARAM>(-1)};
  for (WPARAM pane : ignored) {
    EXPECT_EQ(1, SendPaneText(pane, "other")) << pane;
  }
  EXPECT_STREQ("", State().PaneText[0]);
  EXPECT_STREQ("thread=1", State().PaneText[1]);
  LRESULT result = 0;
  EXPECT_EQ("progress", PaneTextOf(State().statusBar, 0, result));
  // The length of "progress". An owner-drawn pane would answer with its item data, 0, instead.
  EXPECT_EQ(8, LOWORD(result)) << "pane 0 stays plain text";
  EXPECT_EQ(2u, Parts(State().statusBar).size());
}

// A slot holds 259 bytes and the terminator. With 258 bytes before it, a two-byte character would
// end at 260 and is dropped whole; with 257 it ends at 259 and stays, and "tail" is lost. Half a
// character would leave a lone lead byte at the end.
TEST_F(StatusBarTest, ALongTextIsCutTo259BytesAtACharacterBoundary) {
  const struct {
    std::string text;
    std::string stored;
  } cases[] = {
      {std::string(400, 'x'), std::string(259, 'x')},
      {std::string(258, 'y') + "\x95\x5c", std::string(258, 'y')},  // "表" would make 260
      {std::string(257, 'z') + "\x95\x5c" + "tail", std::string(257, 'z') + "\x95\x5c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(1, SendPaneText(1, c.text.c_str()));
    EXPECT_EQ(c.stored, std::string(State().PaneText[1]));
    EXPECT_EQ('\0', State().PaneText[1][kPathSize - 1]);
  }
}

// A 32-bit memory canvas filled with one colour, for WM_DRAWITEM to draw into.
class Canvas {
 public:
  Canvas(int width, int height, COLORREF fill) : width_(width), height_(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, so bits_ starts with the top row. At 32 bits a
    // pixel the rows have no padding, and width * height values cover the picture.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ =
        CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    // The DC's first bitmap is kept for the destructor: a bitmap cannot be deleted while it is
    // selected into a DC.
    old_ = SelectObject(dc_, bitmap_);
    RECT all = {0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
    GdiFlush();
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  std::vector<DWORD> Pixels() const {
    // GDI may batch its drawing calls. Without the flush, direct reads of the bitmap memory could
    // miss the latest output.
    GdiFlush();
    return std::vector<DWORD>(bits_, bits_ + width_ * height_);
  }

 private:
  int width_;
  int height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  // Memory that belongs to bitmap_, valid until the destructor deletes it; Pixels returns a copy
  // for this reason.
  DWORD* bits_ = nullptr;
};

constexpr COLORREF kFill = RGB(10, 200, 30);

// Fills in the four fields that OnDrawItem reads: hwndItem, itemID, hDC and rcItem. SendMessageA
// returns after the handling, so the local struct lives long enough.
LRESULT SendDrawItem(HWND window, HWND item, UINT itemId, HDC dc, const RECT& rect) {
  DRAWITEMSTRUCT draw = {};
  draw.CtlType = ODT_STATIC;
  draw.itemID = itemId;
  draw.itemAction = ODA_DRAWENTIRE;
  draw.hwndItem = item;
  draw.hDC = dc;
  draw.rcItem = rect;
  draw.itemData = 0;
  return SendMessageA(window, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
}

TEST_F(StatusBarTest, DrawItemForAnotherWindowOrPaneDrawsNothing) {
  ASSERT_EQ(1, SendPaneText(1, "thread=1"));
  // With a text stored and a job counted, an item accepted by mistake would leave red pixels on
  // the canvas.
  InterlockedExchange(&runningJobs, 1);
  const RECT rect = {4, 3, 94, 23};
  const struct {
    HWND item;
    UINT itemId;
  } cases[] = {
      {State().statusBar, 0}, {State().statusBar, 2}, {State().historyCombo, 1},
      {window(), 1},          {nullptr, 1},           {GetDlgItem(window(), IDC_START), 1}};
  for (const auto& c : cases) {
    Canvas canvas(100, 30, kFill);
    const std::vector<DWORD> before = canvas.Pixels();
    EXPECT_EQ(1, SendDrawItem(window(), c.item, c.itemId, canvas.dc(), rect));
    EXPECT_TRUE(before == canvas.Pixels()) << "item " << c.itemId;
  }
}

// Pane 1's drawing, pixel for pixel the same as the text put down by hand at (left, top + 2).
TEST_F(StatusBarTest, PaneOneIsDrawnRedWhileAJobRunsAndBlackAfter) {
  const RECT rect = {4, 3, 94, 23};
  const struct {
    LONG jobs;
    const char* text;
    COLORREF colour;
  } cases[] = {{1, "thread=1", RGB(255, 0, 0)},
               {0, "thread=0", RGB(0, 0, 0)},
               {2, "thread=2", RGB(255, 0, 0)}};
  for (const auto& c : cases) {
    ASSERT_EQ(1, SendPaneText(1, c.text));
    InterlockedExchange(&runningJobs, c.jobs);
    Canvas drawn(100, 30, kFill);
    EXPECT_EQ(1, SendDrawItem(window(), State().statusBar, 1, drawn.dc(), rect));
    // Same size, fill and default DC font as the other canvas, so equal pixels mean the same text,
    // place, colour and background mode.
    Canvas byHand(100, 30, kFill);
    SetBkMode(byHand.dc(), TRANSPARENT);
    SetTextColor(byHand.dc(), c.colour);
    TextOutA(byHand.dc(), rect.left, rect.top + 2, c.text, static_cast<int>(std::strlen(c.text)));
    const std::vector<DWORD> pixels = drawn.Pixels();
    EXPECT_TRUE(pixels == byHand.Pixels()) << c.text;
    // The background is left as it was: transparent text only.
    int untouched = 0;
    // kFill as stored in the bitmap: a COLORREF has red in the low byte, a 32-bit DIB has blue
    // there, so 10, 200, 30 reads 0x0AC81E. The mask drops the unused top byte.
    for (DWORD pixel : pixels) untouched += (pixel & 0xFFFFFF) == 0x0AC81E;
    EXPECT_GT(untouched, static_cast<int>(pixels.size()) / 2) << c.text;
    // Two blank canvases would pass the comparison above too; this shows that there was ink.
    EXPECT_LT(untouched, static_cast<int>(pixels.size())) << c.text << " drew something";
  }
}

// Watches the real repaints of pane 1 and copies what they put on the screen.
struct PaneCapture {
  int draws = 0;
  LRESULT result = 0;
  RECT item = {};
  std::vector<DWORD> pixels;  // 0x00RRGGBB, row by row over item
};
// Global because a hook procedure has no parameter for the caller's own data.
PaneCapture paneCapture;

std::vector<DWORD> CopyPixels(HDC source, const RECT& rect) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  Canvas copy(width, height, RGB(0, 0, 0));
  BitBlt(copy.dc(), 0, 0, width, height, source, rect.left, rect.top, SRCCOPY);
  return copy.Pixels();
}

// This hook type runs after the window procedure has returned but before the sender goes on. So
// lResult is known, the DC can still be read and it already holds the finished pane.
LRESULT CALLBACK CapturePaneDraw(int code, WPARAM wParam, LPARAM lParam) {
  const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  // lParam points to a CWPRETSTRUCT when code is HC_ACTION, so code is tested before the pointer
  // is followed.
  if (code == HC_ACTION && call->message == WM_DRAWITEM) {
    const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(call->lParam);
    const MainWindowState* state = MainWindowStateOf(call->hwnd);
    if (state != nullptr && draw->hwndItem == state->statusBar && draw->itemID == 1) {
      ++paneCapture.draws;
      paneCapture.result = call->lResult;
      paneCapture.item = draw->rcItem;
      // Each draw replaces the copy before it; after several repaints the last one counts.
      paneCapture.pixels = CopyPixels(draw->hDC, draw->rcItem);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

struct TextPixels {
  int changed = 0;
  int red = 0;   // red clearly above green and blue
  int dark = 0;  // dark grey or black, no colour cast
};

// Pixels equal to the baseline are skipped, the rest are counted as ink. Red and dark exclude each
// other, as one needs red 60 above green and the other a gap below 24. Blends may be neither:
// 0xC08080 is red, since 192 > 128 + 60, but 0xA08080 counts as changed only.
TextPixels ClassifyChanges(const std::vector<DWORD>& baseline, const std::vector<DWORD>& drawn) {
  TextPixels counts;
  for (size_t i = 0; i < drawn.size() && i < baseline.size(); ++i) {
    if ((drawn[i] & 0xFFFFFF) == (baseline[i] & 0xFFFFFF)) continue;
    ++counts.changed;
    const int r = (drawn[i] >> 16) & 0xFF;
    const int g = (drawn[i] >> 8) & 0xFF;
    const int b = drawn[i] & 0xFF;
    if (r > g + 60 && r > b + 60) ++counts.red;
    if (r < 140 && std::abs(r - g) < 24 && std::abs(r - b) < 24) ++counts.dark;
  }
  return counts;
}

// One real round: the message, the repaint it causes, and what landed on the pane.
std::vector<DWORD> RepaintPane(HWND window, const char* text) {
  paneCapture = PaneCapture();
  // Installed for this thread alone, which needs no module handle, and removed before the results
  // are checked.
  HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROCRET, CapturePaneDraw, nullptr, GetCurrentThreadId());
  EXPECT_EQ(1, SendMessageA(window, WM_APP_PANETEXT, 1, reinterpret_cast<LPARAM>(text)));
  UpdateWindow(window);
  // UpdateWindow sends WM_PAINT at once when something is invalid, so no message loop is needed.
  // The bar has an update region of its own, hence a second call, and both must come before the
  // hook is removed.
  UpdateWindow(MainWindowStateOf(window)->statusBar);
  UnhookWindowsHookEx(hook);
  EXPECT_GE(paneCapture.draws, 1) << text << ": the message repaints pane 1";
  EXPECT_EQ(1, paneCapture.result);
  return paneCapture.pixels;
}

TEST_F(StatusBarTest, TheRealRepaintShowsRedThreadOneThenBlackThreadZero) {
  // Other test programs share the display; kept on top, no window of theirs clips the pane.
  SetWindowPos(window(), HWND_TOPMOST, 640, 780, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(window(), SW_SHOWNORMAL);
  UpdateWindow(window());
  // An empty text makes the pane owner-drawn without ink: the pane's own background.
  const std::vector<DWORD> baseline = RepaintPane(window(), "");
  RECT pane = {};
  SendMessageA(State().statusBar, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&pane));
  // The rectangle handed to the drawing code may be smaller than the pane but must not reach
  // beyond it sideways.
  EXPECT_GE(paneCapture.item.left, pane.left);
  EXPECT_LE(paneCapture.item.right, pane.right);

  // Set before the message, since the colour is read during the repaint. The window stays in
  // place, so the new pixels line up with the baseline.
  InterlockedExchange(&runningJobs, 1);
  const TextPixels running = ClassifyChanges(baseline, RepaintPane(window(), "thread=1"));
  EXPECT_GT(running.changed, 20) << "thread=1 was drawn";
  // Smoothed glyph edges mix with the background and may not count as red, so more than half is
  // enough.
  EXPECT_GT(running.red, running.changed / 2) << "in red";

  InterlockedExchange(&runningJobs, 0);
  const TextPixels idle = ClassifyChanges(baseline, RepaintPane(window(), "thread=0"));
  EXPECT_GT(idle.changed, 20) << "thread=0 was drawn";
  EXPECT_EQ(0, idle.red);
  EXPECT_GT(idle.dark, idle.changed / 2) << "in black";
}

}  // namespace
