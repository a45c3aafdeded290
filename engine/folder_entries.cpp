// What the scan and the sweep share: joining paths, telling which entries to enter, file times.
#include "engine/folder_entries.h"

#include <shlwapi.h>

#include <cstring>

bool JoinPath(char (&out)[kPathSize], const char* dir, const char* name) {
  // The shell returns null, not a cut path, when the result exceeds 259 bytes.
  return PathCombineA(out, dir, name) != nullptr;
}

bool IsSubfolderToEnter(const WIN32_FIND_DATAA& entry) {
  if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
  if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return false;
  return std::strcmp(entry.cFileName, ".") != 0 && std::strcmp(entry.cFileName, "..") != 0;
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
  SetWindowTextA(context.progressWindow, text);
}
