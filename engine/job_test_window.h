// A stand-in main window for the engine tests: a real status bar and the three
// result fields, recording every text a job writes to them, in order.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app_context.h"

// One text that reached the window: pane 0 or 1 of the status bar, or a result field.
struct WindowText {
  static constexpr int kPaneZero = 0;
  static constexpr int kPaneOne = 1;
  int target;  // kPaneZero, kPaneOne or a result field's id
  std::string text;
  bool busy;         // the job's busy flag while the text was handled
  LONG runningJobs;  // runningJobs while the text was handled
};

class JobTestWindow {
 public:
  // Creates the window on the calling thread and points the record's
  // mainWindow and progressWindow at it.
  explicit JobTestWindow(AppContext& context);
  ~JobTestWindow();
  JobTestWindow(const JobTestWindow&) = delete;
  JobTestWindow& operator=(const JobTestWindow&) = delete;

  HWND window() const { return window_; }
  HWND statusBar() const { return statusBar_; }
  const std::vector<WindowText>& texts() const { return texts_; }
  // The texts that went to one target, in order.
  std::vector<std::string> TextsOf(int target) const;
  std::string ResultText(int id) const;
  void ClearTexts() { texts_.clear(); }

  // Runs on the window's thread as each pane-0 text arrives, while the job waits for it.
  std::function<void(const std::string&)> onPaneZero;

  // Used by the window procedures.
  void Record(int target, const char* text);

 private:
  AppContext& context_;
  HWND window_ = nullptr;
  HWND statusBar_ = nullptr;
  std::vector<WindowText> texts_;
};

// Starts JobThread on the record with busy set and pumps this thread's messages
// until the job clears busy; tick runs at every turn. False on a time-out.
bool RunJobAndPump(AppContext& context, const std::function<void()>& tick = {},
                   DWORD timeoutMs = 60000);

// Answers the dialog boxes of this process as they come up.
class DialogAnswerer {
 public:
  struct Seen {
    std::string caption;
    std::string text;  // the message text (the static with id 0xFFFF), "" if none
  };
  // answer gives the button id to press for a box it is shown.
  explicit DialogAnswerer(std::function<int(const Seen&)> answer) : answer_(std::move(answer)) {}
  // Looks once for a box not answered yet and answers it; true when it answered one.
  bool Tick();
  const std::vector<Seen>& seen() const { return seen_; }

 private:
  std::function<int(const Seen&)> answer_;
  std::vector<Seen> seen_;
  std::vector<HWND> answered_;
};
