// The main window's side of a job's report, on its real controls and in its boxes.
#include "ui/window_report.h"

#include <windows.h>

#include "base/app_context.h"
#include "engine/job_report.h"
#include "ui/control_ids.h"
#include "ui/window_texts.h"

namespace {

int ResultFieldId(ResultField field) {
  switch (field) {
    case ResultField::Target: return IDC_TARGET_RESULT;
    case ResultField::Margin: return IDC_MARGIN_RESULT;
    case ResultField::Delete: return IDC_DELETE_RESULT;
  }
  return 0;
}

// Reads the windows from the record at each call: StartJob names the progress window.
class WindowReport final : public JobReport {
 public:
  void Attach(const AppContext& context) { context_ = &context; }

  void ShowProgress(const char* text) override { SetWindowTextA(context_->progressWindow, text); }

  void ShowRunningJobs(const char* text) override {
    SendMessageA(GetParent(context_->progressWindow), WM_APP_PANETEXT, 1,
                 reinterpret_cast<LPARAM>(text));
  }

  void ShowResult(ResultField field, const char* text) override {
    SetWindowTextA(GetDlgItem(context_->mainWindow, ResultFieldId(field)), text);
  }

  bool AskToDelete(const char* path) override {
    return AskToDeleteInBox(context_->mainWindow, path);
  }

  void ShowCheckerUnstartable() override { ShowCheckerUnstartableBox(context_->mainWindow); }

 private:
  const AppContext* context_ = nullptr;
};

// One main window per process, so one report.
WindowReport windowReport;

}  // namespace

bool AskToDeleteInBox(HWND owner, const char* path) {
  return MessageBoxA(owner, path, kDeleteQuestionCaption, MB_YESNO) == IDYES;
}

void ShowCheckerUnstartableBox(HWND owner) {
  MessageBoxA(owner, kCheckerUnstartableText, kNorvaneCaption, MB_OK);
}

void ReportToMainWindow(AppContext& context) {
  windowReport.Attach(context);
  context.report = &windowReport;
}
