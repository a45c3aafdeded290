// One scan of a chosen folder on Windows: the listing, then the finder, with progress and cancel.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "duplicate_finder.h"
#include "listing_windows.h"
#include "media_groups.h"
#include "recording_files_windows.h"

// Shared between the scanning thread and whoever watches it.
struct ScanProgress {
  std::atomic<bool> cancel{false};
  std::atomic<uint64_t> filesListed{0};
  std::atomic<uint64_t> filesOpened{0};
  std::atomic<uint64_t> bytesRead{0};
  HWND notify = nullptr;  // gets message (no parameters) at most every 100 ms while it goes on
  UINT message = 0;
  DWORD lastNotice = 0;
};

struct ScanOutcome {
  std::vector<ListedFile> files;
  DuplicateReport report;       // the listing's unreadable entries first; failure set: nothing else
  OpenedIdentities identities;  // every file the finder compared
  bool mediaSearched = false;   // media holds the media groups and copies
  MediaFindings media;
};

// root is a full path without a trailing separator; media asks for the media groups too.
ScanOutcome ScanChosenFolder(const char* root, bool recursive, ScanProgress& progress,
                             bool media = false);

// Orsett.exe --list FOLDER [1|0] [--media] (arguments: those after the program's name, "--list"
// first):
// the report on standard output, the unreadable on standard error; 0, or 2 for a usage error
// or a folder refused (a name that is not exact, see TakeFolder), or kOrsettScanFailed when the
// scan could not finish, each said on standard error.
int RunListCommand(const std::vector<std::wstring>& arguments);

// A folder from the command line as a full path without a trailing separator; false when it
// does not fit or is no folder.
bool FullFolderPath(const char* folder, char (&out)[260]);
