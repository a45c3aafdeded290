// The one folder listing that every walk of a tree goes through, with the rules that keep it in the
// tree.
#include "engine/folder_walk.h"

#include <cstring>
#include <cwchar>

#include "base/options.h"
#include "base/shift_jis_path.h"
#include "engine/entry_name_rules.h"
#include "engine/folder_entries.h"

namespace {

const UINT kShiftJis = 932;

const size_t kResolvedSize = 2 * kPathSize;

template <size_t N>
bool WidePath(const char* path, WCHAR (&out)[N]) {
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, out, N) != 0;
}

// A name or path in Shift-JIS, only when that form is exact: no best-fit
// stand-in (U+00A5 would become a backslash, "é" an "e") and no default
// character, and reading it back gives the very same UTF-16 text, so that the
// ANSI functions reach this entry and no other.
template <size_t N>
bool ExactShiftJis(const WCHAR* wide, char (&out)[N]) {
  BOOL usedDefault = FALSE;
  int bytes =
      WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, wide, -1, out, N, nullptr, &usedDefault);
  if (bytes == 0 || usedDefault) return false;
  WCHAR back[N];
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, out, -1, back, N) == 0) return false;
  return std::wcscmp(back, wide) == 0;
}

// Where path really lies, every link on the way followed, as the platform names it.
bool ResolvePath(const char* path, char (&out)[kResolvedSize]) {
  WCHAR widePath[kPathSize];
  if (!WidePath(path, widePath)) return false;
  HANDLE file = CreateFileW(widePath, FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  WCHAR resolved[kResolvedSize];
  DWORD length = GetFinalPathNameByHandleW(file, resolved, kResolvedSize,
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(file);
  return length > 0 && length < kResolvedSize && ExactShiftJis(resolved, out);
}

// Wine shows a Linux link to a file as a plain file: only where it leads tells.
bool LeadsInsideRoot(const char* path, const WalkRoot& root) {
  char resolved[kResolvedSize];
  return ResolvePath(path, resolved) && IsPathInsideFolder(resolved, root.resolvedPath);
}

bool IsLinkEntry(const WIN32_FIND_DATAW& data) {
  return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         IsLinkReparseTag(data.dwReserved0);
}

bool IsOfKinds(const WIN32_FIND_DATAW& data, EntryKinds kinds) {
  bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return kinds == EntryKinds::Both || folder == (kinds == EntryKinds::Folders);
}

// Decides on one raw entry and hands it on if the rules let it through.
void OfferEntry(const WIN32_FIND_DATAW& data, const char* dir, const char* pattern,
                EntryKinds kinds, const WalkRoot& root, const EntryVisitor& visit) {
  if (!IsOfKinds(data, kinds)) return;
  char name[kPathSize];
  if (!ExactShiftJis(data.cFileName, name)) return;
  if (!IsUsableEntryName(name) || !LongNameMatchesPattern(name, pattern)) return;
  if (IsLinkEntry(data)) return;
  char path[kPathSize];
  if (!JoinPath(path, dir, name)) {
    path[0] = '\0';
  } else if (!IsPathInsideFolder(path, root.path) || !LeadsInsideRoot(path, root)) {
    return;
  }
  FolderEntry entry = {name, path, data.dwFileAttributes, data.ftLastWriteTime,
                       (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow};
  visit(entry);
}

}  // namespace

bool PrepareWalkRoot(const char* folder, WalkRoot& root) {
  root.path[0] = root.resolvedPath[0] = '\0';
  if (std::strlen(folder) >= sizeof(root.path)) return false;
  std::memcpy(root.path, folder, std::strlen(folder) + 1);
  return ResolvePath(folder, root.resolvedPath);
}

bool ForEachEntry(const char* dir, const char* pattern, EntryKinds kinds, const WalkRoot& root,
                  const StopTest& stopped, const EntryVisitor& visit) {
  if (root.resolvedPath[0] == '\0')
    return false;  // a root that could not be prepared bounds nothing
  char joined[kPathSize];
  WCHAR widePattern[kPathSize];
  if (!JoinPath(joined, dir, pattern) || !WidePath(joined, widePattern)) return false;
  WIN32_FIND_DATAW data;
  // The basic level leaves the short names out; they are never matched on anyway.
  HANDLE find =
      FindFirstFileExW(widePattern, FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return false;
  do {
    if (stopped()) break;
    OfferEntry(data, dir, pattern, kinds, root, visit);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return true;
}
