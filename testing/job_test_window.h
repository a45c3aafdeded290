// A stand-in main window for the engine tests: the job's report, recording every
// text in order on the window's thread, which shows it in a real status bar and
// three result fields; its questions are the main window's own boxes.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "base/app_context.h"
#include "engine/job_report.h"

// One text that reached the window: pane 0 or 1 of the status bar, or a result field.
struct WindowText {
  static constexpr int kPaneZero = 0;
  static constexpr int kPaneOne = 1;
  // The result fields, which are also their controls' ids.
  static constexpr int kTargetResult = 101;
  static constexpr int kMarginResult = 102;
  static constexpr int kDeleteResult = 103;
  int target;  // kPaneZero, kPaneOne or a result field
  std::string text;
  bool busy;         // the job's busy flag while the text was handled
  LONG runningJobs;  // runningJobs while the text was handled
};

class JobTestWindow final : public JobReport {
 public:
  // Creates the window on the calling thread and points the record's
  // mainWindow, progressWindow and report at it.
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

  // The report: each text is sent to the window, and recorded there.
  void ShowProgress(const char* text) override;
  void ShowRunningJobs(const char* text) override;
  void ShowResult(ResultField field, const char* text) override;
  // The main window's own boxes, owned by this window, answered by a DialogAnswerer.
  bool AskToDelete(const char* path) override;
  void ShowCheckerUnstartable() override;

  // Used by the window procedure.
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
