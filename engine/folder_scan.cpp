// Checking a folder tree: the walk, the verdicts, and each folder's moves to the recycle bin.
#include "engine/folder_scan.h"

#include <shlwapi.h>

#include <string>
#include <vector>

#include "engine/checker_command.h"
#include "engine/checker_invocation.h"
#include "engine/date_cutoff.h"
#include "engine/folder_entries.h"
#include "engine/recycle_bin.h"
#include "engine/status_texts.h"

namespace {

// This folder's faulty files, in the order found; never a path of another folder.
using PendingDeletes = std::vector<std::string>;

void ScanSubfolders(const char* dir, AppContext& context) {
  char pattern[kPathSize];
  if (!JoinPath(pattern, dir, "*.*")) return;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA(pattern, &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (IsAbortRequested(context)) break;
    if (!IsSubfolderToEnter(entry)) continue;
    char subfolder[kPathSize];
    if (!JoinPath(subfolder, dir, entry.cFileName)) continue;
    if (context.includeSubfolders != 0) ScanFolder(subfolder, context);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
}

void ShowProgressLine(const char* path, const AppContext& context) {
  char line[kProgressLineSize];
  FormatProgressLine(line, sizeof(line), context.scannedCount, context.targetCount,
                     context.deleteCount, path);
  ShowInProgressPane(context, line);
}

bool UserAgreesToDelete(const char* path, const AppContext& context) {
  return MessageBoxA(context.mainWindow, path, "削除？", MB_YESNO) == IDYES;
}

void ActOnFaultyFile(const char* path, AppContext& context, PendingDeletes& pendingDeletes) {
  switch (context.errorAction) {
    case ErrorAction::Delete:
      pendingDeletes.emplace_back(path);
      break;
    case ErrorAction::MessageBox:
      if (!UserAgreesToDelete(path, context)) return;  // No leaves no trace at all
      pendingDeletes.emplace_back(path);
      break;
    default:  // CountOnly; an unknown action moves nothing either
      break;
  }
  ++context.deleteCount;
  ShowProgressLine(path, context);
}

void CheckFile(const char* dir, const WIN32_FIND_DATAA& entry, AppContext& context,
               PendingDeletes& pendingDeletes) {
  ++context.scannedCount;
  if (!PassesDateFilter(context.dateFilter, FileTimeCount(entry.ftLastWriteTime),
                        FileTimeCount(context.cutoffTime))) {
    return;
  }
  char path[kPathSize];
  if (!JoinPath(path, dir, entry.cFileName)) return;
  ++context.targetCount;
  // A verdict that arrives after a Stop is still acted on: the flag is not read here.
  if (!IsFaultyExitCode(RunChecker(path, context))) return;
  ActOnFaultyFile(path, context, pendingDeletes);
}

void CheckOwnFiles(const char* dir, AppContext& context, PendingDeletes& pendingDeletes) {
  char pattern[kPathSize];
  if (!JoinPath(pattern, dir, "*.flv")) return;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA(pattern, &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (IsAbortRequested(context)) break;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    CheckFile(dir, entry, context, pendingDeletes);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
}

// Once begun, the loop runs to its end even if Stop comes meanwhile.
void RecycleQueuedFiles(const PendingDeletes& pendingDeletes, AppContext& context) {
  for (const std::string& path : pendingDeletes) {
    ShowInProgressPane(context, path.c_str());
    if (!PathFileExistsA(path.c_str())) continue;
    if (!RecyclePath(path.c_str(), context.mainWindow)) ++context.failedCount;
  }
}

}  // namespace

void ScanFolder(const char* dir, AppContext& context) {
  ScanSubfolders(dir, context);
  ShowInProgressPane(context, dir);
  PendingDeletes pendingDeletes;
  CheckOwnFiles(dir, context, pendingDeletes);
  // After a Stop the folder's queued files stay where they are.
  if (IsAbortRequested(context)) return;
  RecycleQueuedFiles(pendingDeletes, context);
}
