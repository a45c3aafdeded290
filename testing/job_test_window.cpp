// A stand-in main window for the engine tests: the job's report, recording every
// text in order on the window's thread, which shows it in a real status bar and
// three result fields; its questions are the main window's own boxes.
#include "testing/job_test_window.h"

#include <commctrl.h>
#include <process.h>

#include <algorithm>

#include "engine/job_runner.h"
#include "testing/win_test_support.h"
#include "ui/window_report.h"

namespace {

// Plays the main window for a job that runs on its own thread. Each report method sends its text
// with SendMessage, the window procedure finds the object through GWLP_USERDATA, and Record stores
// the text and shows it on the window's thread. The job waits in SendMessage meanwhile, so the
// text pointer stays valid without a copy. RunJobAndPump has to run on the thread that made the
// window, since its pump is what lets those messages through. DialogAnswerer can work from the
// tick of that same pump.
const char kClassName[] = "NorvaneEngineTestWindow";
// Sent by the report to the window: wParam the target, lParam the text.
constexpr UINT kRecordTextMessage = WM_APP + 7;
const int kResultIds[] = {WindowText::kTargetResult, WindowText::kMarginResult,
                          WindowText::kDeleteResult};

// Null until the constructor has stored the object and again once the destructor has cleared it,
// so a text arriving then is dropped.
JobTestWindow* OwnerOf(HWND window) {
  return reinterpret_cast<JobTestWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRecordTextMessage) {
    if (JobTestWindow* owner = OwnerOf(window)) {
      owner->Record(static_cast<int>(wParam), reinterpret_cast<const char*>(lParam));
    }
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

int TargetOf(ResultField field) {
  switch (field) {
    case ResultField::Target: return WindowText::kTargetResult;
    case ResultField::Margin: return WindowText::kMarginResult;
    case ResultField::Delete: return WindowText::kDeleteResult;
  }
  return -1;
}

void RegisterTestClass() {
  static bool registered = false;
  if (registered) return;
  // Registers the status bar's class, which must exist before the constructor creates statusBar_.
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = TestWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kClassName;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  RegisterClassA(&windowClass);
  registered = true;
}

}  // namespace

JobTestWindow::JobTestWindow(AppContext& context) : context_(context) {
  RegisterTestClass();
  HINSTANCE instance = GetModuleHandleA(nullptr);
  window_ = CreateWindowExA(0, kClassName, "Norvane", WS_OVERLAPPEDWINDOW, 0, 0, 600, 200, nullptr,
                            nullptr, instance, nullptr);
  // The status bar has id 0, which tells its texts from the result fields'.
  statusBar_ = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window_,
                               nullptr, instance, nullptr);
  for (int id : kResultIds) {
    CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, window_,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  }
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  context_.mainWindow = window_;
  context_.progressWindow = statusBar_;
  context_.report = this;
}

JobTestWindow::~JobTestWindow() {
  // Detached first, so that messages sent while the window is destroyed find no object.
  // DestroyWindow works only on the thread that created the window, so the object must die on that
  // thread too.
  SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
  // A window made later on the same record may have taken over the report; it is then left in
  // place.
  if (context_.report == this) context_.report = nullptr;
}

void JobTestWindow::ShowProgress(const char* text) {
  SendMessageA(window_, kRecordTextMessage, WindowText::kPaneZero, reinterpret_cast<LPARAM>(text));
}

void JobTestWindow::ShowRunningJobs(const char* text) {
  SendMessageA(window_, kRecordTextMessage, WindowText::kPaneOne, reinterpret_cast<LPARAM>(text));
}

void JobTestWindow::ShowResult(ResultField field, const char* text) {
  SendMessageA(window_, kRecordTextMessage, TargetOf(field), reinterpret_cast<LPARAM>(text));
}

bool JobTestWindow::AskToDelete(const char* path) { return AskToDeleteInBox(window_, path); }

void JobTestWindow::ShowCheckerUnstartable() { ShowCheckerUnstartableBox(window_); }

void JobTestWindow::Record(int target, const char* text) {
  std::string copy = text != nullptr ? text : "";
  // The flag and the count are read while the sender is still waiting, so they show the state in
  // which it reported this text.
  texts_.push_back({target, copy, IsBusy(context_), runningJobs});
  // The text is already in texts_ here, but the status bar still shows the one before it.
  if (target == WindowText::kPaneZero && onPaneZero) onPaneZero(copy);
  // Shown as the main window shows it; pane 1 is only drawn there, so it is only recorded here.
  if (target == WindowText::kPaneZero) {
    SetWindowTextA(statusBar_, copy.c_str());
  } else if (target != WindowText::kPaneOne) {
    SetDlgItemTextA(window_, target, copy.c_str());
  }
}

std::vector<std::string> JobTestWindow::TextsOf(int target) const {
  std::vector<std::string> result;
  for (const WindowText& text : texts_) {
    if (text.target == target) result.push_back(text.text);
  }
  return result;
}

std::string JobTestWindow::ResultText(int id) const {
  char text[kPathSize] = {};
  GetDlgItemTextA(window_, id, text, sizeof(text));
  return text;
}

bool RunJobAndPump(AppContext& context, const std::function<void()>& tick, DWORD timeoutMs) {
  context.abortRequested.store(0);
  // Set before the thread starts: otherwise the first turn of the pump could find busy clear and
  // take the job for finished.
  context.busy.store(1);
  if (_beginthread(JobThread, 0, &context) == static_cast<uintptr_t>(-1)) return false;
  // _beginthread closes its own handle, so busy is the only sign of the end. A time-out stops the
  // pumping but not the job, which goes on using context.
  return PumpUntil(
      [&] {
        if (tick) tick();
        return !IsBusy(context);
      },
      timeoutMs);
}

bool DialogAnswerer::Tick() {
  // #32770 is the system's class for dialog boxes; a time-out of 0 makes this a single look
  // without a sleep.
  HWND box = FindProcessWindow(GetCurrentProcessId(), "#32770", nullptr, 0);
  if (box == nullptr || !IsWindowVisible(box)) return false;
  // The button press is only posted, so an answered box can still be up at the next tick.
  if (std::find(answered_.begin(), answered_.end(), box) != answered_.end()) return false;
  Seen seen;
  char text[1024] = {};
  GetWindowTextA(box, text, sizeof(text));
  seen.caption = text;
  // Cleared so that a box without a message text gives "" and not its caption again.
  text[0] = '\0';
  GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));
  seen.text = text;
  seen_.push_back(seen);
  answered_.push_back(box);
  PostMessageA(box, WM_COMMAND, answer_(seen), 0);
  return true;
}
