// The one folder listing that every walk of a tree goes through, with the rules that keep it in the tree.
#include "engine/folder_walk.h"

#include <cwchar>

#include "app/options.h"
#include "engine/entry_name_rules.h"
#include "engine/folder_entries.h"
#include "engine/shift_jis_path.h"

namespace {

const UINT kShiftJis = 932;

bool WidePath(const char* path, WCHAR (&out)[kPathSize]) {
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, out, kPathSize) != 0;
}

// The entry's name in Shift-JIS, only when that form is exact: no best-fit
// stand-in (U+00A5 would become a backslash, "é" an "e") and no default
// character, and reading it back gives the very same UTF-16 name, so that the
// ANSI functions reach this entry and no other.
bool ExactShiftJisName(const WCHAR* wideName, char (&out)[kPathSize]) {
  BOOL usedDefault = FALSE;
  int bytes = WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, wideName, -1, out, kPathSize,
                                  nullptr, &usedDefault);
  if (bytes == 0 || usedDefault) return false;
  WCHAR back[kPathSize];
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, out, -1, back, kPathSize) == 0) return false;
  return std::wcscmp(back, wideName) == 0;
}

bool IsLinkEntry(const WIN32_FIND_DATAW& data) {
  return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         IsLinkReparseTag(data.dwReserved0);
}

// Decides on one raw entry and hands it on if the rules let it through.
void OfferEntry(const WIN32_FIND_DATAW& data, const char* dir, const char* pattern, const char* root,
                const EntryVisitor& visit) {
  char name[kPathSize];
  if (!ExactShiftJisName(data.cFileName, name)) return;
  if (!IsUsableEntryName(name) || !LongNameMatchesPattern(name, pattern)) return;
  if (IsLinkEntry(data)) return;
  char path[kPathSize];
  if (!JoinPath(path, dir, name)) {
    path[0] = '\0';
  } else if (!IsPathInsideFolder(path, root)) {
    return;
  }
  FolderEntry entry = {name, path, data.dwFileAttributes, data.ftLastWriteTime,
                       (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow};
  visit(entry);
}

}  // namespace

bool ForEachEntry(const char* dir, const char* pattern, const char* root, const StopTest& stopped,
                  const EntryVisitor& visit) {
  char joined[kPathSize];
  WCHAR widePattern[kPathSize];
  if (!JoinPath(joined, dir, pattern) || !WidePath(joined, widePattern)) return false;
  WIN32_FIND_DATAW data;
  // The basic level leaves the short names out; they are never matched on anyway.
  HANDLE find = FindFirstFileExW(widePattern, FindExInfoBasic, &data, FindExSearchNameMatch,
                                 nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return false;
  do {
    if (stopped()) break;
    OfferEntry(data, dir, pattern, root, visit);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return true;
}
