// One scan of a chosen folder on Windows, and the window-less listing for scripts.
#include "scan_windows.h"

#include <shlwapi.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "folder_walk_windows.h"
#include "orsett_report.h"

namespace {

void OnFinderProgress(void* context, const FinderCounts& counts) {
  ScanProgress& progress = *static_cast<ScanProgress*>(context);
  progress.filesOpened = counts.filesOpened;
  progress.bytesRead = counts.bytesRead;
  DWORD now = GetTickCount();
  if (progress.notify != nullptr && now - progress.lastNotice >= 100) {
    progress.lastNotice = now;
    PostMessageA(progress.notify, progress.message, 0, 0);
  }
}

void WriteTo(DWORD standardHandle, const std::string& text) {
  HANDLE handle = GetStdHandle(standardHandle);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty()) return;
  DWORD written = 0;
  WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

ScanOutcome ScanChosenFolder(const char* root, bool recursive, ScanProgress& progress) {
  ScanOutcome outcome;
  std::vector<UnreadableFile> unreadable;
  ListWindowsFolder(root, recursive, &progress.cancel, &progress.filesListed, outcome.files,
                    unreadable);
  FinderControl control;
  control.cancel = &progress.cancel;
  control.context = &progress;
  control.report = OnFinderProgress;
  outcome.report =
      FindDuplicates(outcome.files, WindowsContentAccess(&outcome.identities), control);
  if (progress.cancel.load()) outcome.report.cancelled = true;
  outcome.report.unreadable.insert(outcome.report.unreadable.begin(), unreadable.begin(),
                                   unreadable.end());
  return outcome;
}

bool FullFolderPath(const char* folder, char (&out)[260]) {
  DWORD length = GetFullPathNameA(folder, sizeof(out), out, nullptr);
  if (length == 0 || length >= sizeof(out)) return false;
  PathRemoveBackslashA(out);
  return PathIsDirectoryA(out) != FALSE;
}

int RunListCommand(int argc, char** argv) {
  bool usable = argc == 3 ||
                (argc == 4 && (std::strcmp(argv[3], "0") == 0 || std::strcmp(argv[3], "1") == 0));
  char root[260];
  if (!usable || !FullFolderPath(argv[2], root)) {
    WriteTo(STD_ERROR_HANDLE, "usage: Orsett.exe --list FOLDER [1|0]\n");
    return 2;
  }
  bool recursive = argc == 3 || std::strcmp(argv[3], "1") == 0;
  ScanProgress progress;
  ScanOutcome outcome = ScanChosenFolder(root, recursive, progress);
  WriteTo(STD_OUTPUT_HANDLE, FormatTextReport(outcome.report));
  WriteTo(STD_ERROR_HANDLE, FormatUnreadableLines(outcome.report));
  return 0;
}
