// One scan of a chosen folder on Windows, and the window-less listing for scripts.
#include "scan_windows.h"

#include <shlwapi.h>

#include <algorithm>
#include <new>
#include <string>

#include "base/shift_jis_path.h"
#include "base/start_folder_windows.h"
#include "listing_windows.h"
#include "orsett_args.h"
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

namespace {

// The media search after the exact one, through the same reads; its failure is the scan's.
void SearchMedia(ScanOutcome& outcome, FileSystem& access, const FinderControl& control) {
  outcome.media = FindMediaGroups(outcome.files, outcome.report, access, control);
  outcome.mediaSearched = true;
  if (!outcome.media.failure.empty()) {
    outcome.report = DuplicateReport();
    outcome.report.failure = outcome.media.failure;
    return;
  }
  outcome.report.counts = outcome.media.counts;
  outcome.report.unreadable.insert(outcome.report.unreadable.end(),
                                   outcome.media.unreadable.begin(),
                                   outcome.media.unreadable.end());
  std::sort(outcome.report.unreadable.begin(), outcome.report.unreadable.end(),
            [](const UnreadableFile& a, const UnreadableFile& b) { return a.path < b.path; });
}

void Scan(const char* root, bool recursive, bool media, ScanProgress& progress,
          ScanOutcome& outcome) {
  std::vector<UnreadableFile> unreadable;
  ListWindowsFolder(root, recursive, &progress.cancel, &progress.filesListed, outcome.files,
                    unreadable);
  FinderControl control;
  control.cancel = &progress.cancel;
  control.context = &progress;
  control.report = OnFinderProgress;
  RecordingFiles access(&outcome.identities);
  outcome.report = FindDuplicates(outcome.files, access, control);
  if (!outcome.report.failure.empty()) return;
  if (media && !progress.cancel.load()) SearchMedia(outcome, access, control);
  if (!outcome.report.failure.empty()) return;
  if (progress.cancel.load()) outcome.report.cancelled = true;
  outcome.report.unreadable.insert(outcome.report.unreadable.begin(), unreadable.begin(),
                                   unreadable.end());
}

}  // namespace

ScanOutcome ScanChosenFolder(const char* root, bool recursive, ScanProgress& progress, bool media) {
  ScanOutcome outcome;
  // The listing and the finder's report can run out of memory too: the scan then ends with the
  // reason, and what it had gathered is let go so that the reason can be shown.
  try {
    Scan(root, recursive, media, progress, outcome);
  } catch (const std::bad_alloc&) {
    outcome = ScanOutcome();
    outcome.report.failure = "out of memory";
  } catch (...) {
    outcome = ScanOutcome();
    outcome.report.failure = "internal failure";
  }
  return outcome;
}

bool FullFolderPath(const char* folder, char (&out)[260]) {
  DWORD length = GetFullPathNameA(folder, sizeof(out), out, nullptr);
  if (length == 0 || length >= sizeof(out)) return false;
  PathRemoveBackslashA(out);
  return PathIsDirectoryA(out) != FALSE;
}

// The refusal in the ANSI code page; a character the name cannot show exactly there is a '?',
// never a best fit (which would show "a\b" for "a¥b").
std::string RefusalLine(const TakenFolder& folder) {
  std::string name;
  for (wchar_t c : folder.given) {
    wchar_t one[2] = {c, L'\0'};
    char exact[8];
    name += ExactShiftJis(one, exact, sizeof(exact)) ? exact : "?";
  }
  return std::string("Orsett: ") + FolderRefusalText(folder.refusal) + "\n  " + name + "\n";
}

int RunListCommand(const std::vector<std::wstring>& given) {
  // --media may end the line: the same recordings with other metadata too.
  std::vector<std::wstring> arguments = given;
  bool media = arguments.size() >= 3 && arguments.back() == L"--media";
  if (media) arguments.pop_back();
  // The window's reading of FOLDER [N] (ChooseStartFolder), except that a script names the folder
  // as one argument: it is taken whole, commas and all.
  std::vector<std::wstring> rest(arguments.begin() + 1, arguments.end());
  StartFolderChoice choice = ChooseStartFolder(rest, [](const std::wstring&) { return true; });
  bool usable = !choice.folder.empty();
  TakenFolder folder = TakeFolder(choice.folder);
  if (usable && folder.refusal != FolderRefusal::None) {
    WriteTo(STD_ERROR_HANDLE, RefusalLine(folder));
    return 2;
  }
  char root[260];
  if (!usable || !FullFolderPath(folder.path, root)) {
    WriteTo(STD_ERROR_HANDLE, "usage: Orsett.exe --list FOLDER [1|0] [--media]\n");
    return 2;
  }
  bool recursive = choice.number != 0;
  ScanProgress progress;
  ScanOutcome outcome = ScanChosenFolder(root, recursive, progress, media);
  if (!outcome.report.failure.empty()) {
    WriteTo(STD_ERROR_HANDLE,
            "Orsett: the scan could not finish: " + outcome.report.failure + "\n");
    return kOrsettScanFailed;
  }
  try {
    WriteTo(STD_OUTPUT_HANDLE,
            orsett::FormatTextReport(outcome.report, TextPaths::Windows,
                                     outcome.mediaSearched ? &outcome.media : nullptr));
    WriteTo(STD_ERROR_HANDLE, FormatUnreadableLines(outcome.report, TextPaths::Windows));
  } catch (...) {
    WriteTo(STD_ERROR_HANDLE, "Orsett: the scan could not finish: out of memory\n");
    return kOrsettScanFailed;
  }
  return outcome.report.unreadable.empty() ? kOrsettDone : kOrsettSomeUnreadable;
}
