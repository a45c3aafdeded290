// The routine that runs one job, a check or a sweep, on a thread of its own.
#include "engine/job_runner.h"

#include "app/app_context.h"
#include "engine/date_cutoff.h"
#include "engine/empty_folder_sweep.h"
#include "engine/folder_entries.h"
#include "engine/folder_scan.h"
#include "engine/status_texts.h"
#include "ui/control_ids.h"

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
  SendMessageA(GetParent(context.progressWindow), WM_APP_PANETEXT, 1,
               reinterpret_cast<LPARAM>(text));
}

void SetResultText(const AppContext& context, int id, const char* text) {
  SetWindowTextA(GetDlgItem(context.mainWindow, id), text);
}

void ClearResults(const AppContext& context) {
  SetResultText(context, IDC_TARGET_RESULT, "");
  SetResultText(context, IDC_MARGIN_RESULT, "");
  SetResultText(context, IDC_DELETE_RESULT, "");
}

void ShowMargin(const AppContext& context) {
  if (context.durationMargin == DurationMargin::TenSeconds) {
    SetResultText(context, IDC_MARGIN_RESULT, " -d 10");
  } else if (context.durationMargin == DurationMargin::SixtySeconds) {
    SetResultText(context, IDC_MARGIN_RESULT, " -d 60");
  }
}

// Local midnight of today (or of yesterday), converted with the present offset from UTC.
FILETIME CutoffTimeNow(DateFilter filter) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  LocalClock clock = {now.wYear, now.wMonth,  now.wDay,         now.wHour,
                      now.wMinute, now.wSecond, now.wMilliseconds};
  FILETIME local = FileTimeFromCount(LocalCutoffOf(clock, filter));
  FILETIME utc = {};
  LocalFileTimeToFileTime(&local, &utc);
  return utc;
}

void ShowResults(const AppContext& context) {
  char text[kPathSize];
  FormatTargetResult(text, sizeof(text), context.targetCount);
  SetResultText(context, IDC_TARGET_RESULT, text);
  FormatDeleteResult(text, sizeof(text), context.deleteCount);
  SetResultText(context, IDC_DELETE_RESULT, text);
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
    case JobKind::SweepEmptyFolders:
      SweepEmptyFolders(context.folder, context);
      break;
    case JobKind::Check:
      RunCheckJob(context);
      break;
    default:  // any other kind only counts itself in and out
      break;
  }
  ShowRunningJobs(context, InterlockedDecrement(&runningJobs));
  context.busy.store(0, std::memory_order_release);
}
