// The routine that runs one job, a check or a sweep, on a thread of its own.
#include "engine/job_runner.h"

#include "base/app_context.h"
#include "engine/checker_command.h"
#include "engine/date_cutoff.h"
#include "engine/empty_folder_sweep.h"
#include "engine/file_time.h"
#include "engine/folder_scan.h"
#include "engine/job_report.h"
#include "engine/progress_pane.h"
#include "engine/status_texts.h"

namespace {

void ResetCounters(AppContext& context) {
  context.targetCount = 0;
  context.deleteCount = 0;
  context.failedCount = 0;
  context.scannedCount = 0;
}

// The count shown is the one the interlocked call returned, never a second read.
void ShowRunningJobs(const AppContext& context, LONG running) {
  char text[kPathSize];
  FormatThreadText(text, sizeof(text), running);
  if (context.report != nullptr) context.report->ShowRunningJobs(text);
}

void SetResultText(const AppContext& context, ResultField field, const char* text) {
  if (context.report != nullptr) context.report->ShowResult(field, text);
}

void ClearResults(const AppContext& context) {
  SetResultText(context, ResultField::Target, "");
  SetResultText(context, ResultField::Margin, "");
  SetResultText(context, ResultField::Delete, "");
}

// The option the checker is given, or nothing when it gets none: the field stays as cleared.
void ShowMargin(const AppContext& context) {
  const char* option = MarginOptionText(context.durationMargin);
  if (option[0] != '\0') SetResultText(context, ResultField::Margin, option);
}

// Local midnight of today (or of yesterday), converted with the present offset from UTC.
FILETIME CutoffTimeNow(DateFilter filter) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  LocalClock clock = {now.wYear,   now.wMonth,  now.wDay,         now.wHour,
                      now.wMinute, now.wSecond, now.wMilliseconds};
  FILETIME local = FileTimeFromCount(LocalCutoffOf(clock, filter));
  FILETIME utc = {};
  LocalFileTimeToFileTime(&local, &utc);
  return utc;
}

void ShowResults(const AppContext& context) {
  char text[kPathSize];
  FormatTargetResult(text, sizeof(text), context.targetCount);
  SetResultText(context, ResultField::Target, text);
  FormatDeleteResult(text, sizeof(text), context.deleteCount);
  SetResultText(context, ResultField::Delete, text);
  FormatSummaryLine(text, sizeof(text), context.scannedCount, context.targetCount,
                    context.deleteCount, context.failedCount);
  ShowInProgressPane(context, text);
}

void RunCheckJob(AppContext& context) {
  ShowInProgressPane(context, context.folder);
  ClearResults(context);
  ShowMargin(context);
  context.cutoffTime = CutoffTimeNow(context.dateFilter);
  ScanFolder(context.folder, context);
  // Written after a Stop too, with the counts reached.
  ShowResults(context);
}

}  // namespace

void __cdecl JobThread(void* record) {
  AppContext& context = *static_cast<AppContext*>(record);
  ResetCounters(context);
  ShowRunningJobs(context, InterlockedIncrement(&runningJobs));
  switch (context.jobKind) {
    case JobKind::SweepEmptyFolders: SweepEmptyFolders(context.folder, context); break;
    case JobKind::Check: RunCheckJob(context); break;
    default:  // any other kind only counts itself in and out
      break;
  }
  ShowRunningJobs(context, InterlockedDecrement(&runningJobs));
  context.busy.store(0, std::memory_order_release);
}
