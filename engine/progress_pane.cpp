// A job's progress text, handed to the report of the record the job runs on.
#include "engine/progress_pane.h"

#include "engine/job_report.h"

void ShowInProgressPane(const AppContext& context, const char* text) {
  if (context.report != nullptr) context.report->ShowProgress(text);
}
