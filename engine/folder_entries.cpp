// What the scan and the sweep share: joining paths, file times, the progress text.
#include "engine/folder_entries.h"

#include <shlwapi.h>

#include "engine/job_report.h"

bool JoinPath(char (&out)[kPathSize], const char* dir, const char* name) {
  // The shell returns null, not a cut path, when the result exceeds 259 bytes.
  return PathCombineA(out, dir, name) != nullptr;
}

uint64_t FileTimeCount(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME FileTimeFromCount(uint64_t count) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(count);
  time.dwHighDateTime = static_cast<DWORD>(count >> 32);
  return time;
}

void ShowInProgressPane(const AppContext& context, const char* text) {
  if (context.report != nullptr) context.report->ShowProgress(text);
}
