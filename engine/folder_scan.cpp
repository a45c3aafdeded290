// Checking a folder tree: the walk, the verdicts, and each folder's moves to the recycle bin.
#include "engine/folder_scan.h"

#include <shlwapi.h>

#include <string>
#include <vector>

#include "engine/checker_command.h"
#include "engine/checker_invocation.h"
#include "engine/date_cutoff.h"
#include "engine/file_identity.h"
#include "engine/file_time.h"
#include "engine/folder_walk.h"
#include "engine/job_report.h"
#include "engine/progress_pane.h"
#include "engine/recycle_bin.h"
#include "engine/status_texts.h"
#include "engine/tree_walk.h"

namespace {

// What one scan of a tree keeps from its start to its end.
struct Scan {
  AppContext& context;
  const WalkRoot& root;     // the folder the scan was started on: nothing outside it is touched
  bool checkerUnstartable;  // ends the scan as a Stop does
};

// A faulty file as it was when it was checked: only that file is moved.
struct QueuedFile {
  std::string path;
  FileIdentity identity;
};

// This folder's faulty files, in the order found; never a path of another folder.
using PendingDeletes = std::vector<QueuedFile>;

bool IsScanStopped(const Scan& scan) {
  return IsAbortRequested(scan.context) || scan.checkerUnstartable;
}

void ShowProgressLine(const char* path, const AppContext& context) {
  char line[kProgressLineSize];
  FormatProgressLine(line, sizeof(line), context.scannedCount, context.targetCount,
                     context.deleteCount, path);
  ShowInProgressPane(context, line);
}

// Without a report nobody can say yes, so nothing is moved.
bool UserAgreesToDelete(const char* path, const AppContext& context) {
  return context.report != nullptr && context.report->AskToDelete(path);
}

void ActOnFaultyFile(const QueuedFile& file, AppContext& context, PendingDeletes& pendingDeletes) {
  const char* path = file.path.c_str();
  switch (context.errorAction) {
    case ErrorAction::Delete: pendingDeletes.push_back(file); break;
    case ErrorAction::MessageBox:
      if (!UserAgreesToDelete(path, context)) return;  // No leaves no trace at all
      pendingDeletes.push_back(file);
      break;
    default:  // CountOnly; an unknown action moves nothing either
      break;
  }
  ++context.deleteCount;
  ShowProgressLine(path, context);
}

void CheckFile(const FolderEntry& entry, Scan& scan, PendingDeletes& pendingDeletes) {
  AppContext& context = scan.context;
  ++context.scannedCount;
  if (!PassesDateFilter(context.dateFilter, FileTimeCount(entry.lastWriteTime),
                        FileTimeCount(context.cutoffTime))) {
    return;
  }
  if (entry.path[0] == '\0') return;  // too long to name it whole
  ++context.targetCount;
  // Taken before the check, so that a file changed during it is not moved either.
  QueuedFile file = {entry.path, ReadFileIdentity(entry.path)};
  uint32_t exitCode = 0;
  if (!RunCheckerAndWait(entry.path, context, exitCode)) {
    scan.checkerUnstartable = true;
    return;
  }
  // A verdict that arrives after a Stop is still acted on: the flag is not read here.
  if (!IsFaultyExitCode(exitCode)) return;
  ActOnFaultyFile(file, context, pendingDeletes);
}

void CheckOwnFiles(const char* dir, Scan& scan, PendingDeletes& pendingDeletes) {
  ForEachEntry(
      dir, "*.flv", ListedKinds::Files, scan.root, [&] { return IsScanStopped(scan); },
      [&](const FolderEntry& entry) { CheckFile(entry, scan, pendingDeletes); });
}

// A file replaced, changed or turned into a folder since its check stays, and counts as failed.
bool RecycleIfUnchanged(const QueuedFile& file, HWND owner) {
  HeldFile held(file.path.c_str());
  if (!IsSameUnchangedFile(file.identity, held.identity())) return false;
  return RecyclePath(file.path.c_str(), owner);
}

// Once begun, the loop runs to its end even if Stop comes meanwhile.
void RecycleQueuedFiles(const PendingDeletes& pendingDeletes, AppContext& context) {
  for (const QueuedFile& file : pendingDeletes) {
    ShowInProgressPane(context, file.path.c_str());
    if (!PathFileExistsA(file.path.c_str())) continue;
    if (!RecycleIfUnchanged(file, context.mainWindow)) ++context.failedCount;
  }
}

// Runs once each folder's subfolders are done, so the deepest files are checked first.
void ScanOneFolder(const WalkedFolder& folder, Scan& scan) {
  const char* dir = folder.path;
  ShowInProgressPane(scan.context, dir);
  PendingDeletes pendingDeletes;
  CheckOwnFiles(dir, scan, pendingDeletes);
  // After a Stop, or once the checker could not be started, the folder's queued files stay.
  if (IsScanStopped(scan)) return;
  RecycleQueuedFiles(pendingDeletes, scan.context);
}

void ScanTree(const char* dir, Scan& scan) {
  WalkTree(
      dir, scan.root, WalkOrder::SubfoldersFirst, scan.context.includeSubfolders != 0,
      [&] { return IsScanStopped(scan); },
      [&](const WalkedFolder& folder) { ScanOneFolder(folder, scan); });
}

}  // namespace

void ScanFolder(const char* dir, AppContext& context) {
  // A root that cannot be prepared lists nothing; the folder is still announced.
  WalkRoot root;
  PrepareWalkRoot(dir, root);
  Scan scan = {context, root, false};
  ScanTree(dir, scan);
  if (scan.checkerUnstartable && context.report != nullptr)
    context.report->ShowCheckerUnstartable();
}
