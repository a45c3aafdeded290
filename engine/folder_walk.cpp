// The one folder listing that every walk of a tree goes through, with the rules that keep it in the
// tree.
#include "engine/folder_walk.h"

#include <cstring>
#include <cwchar>
#include <string>

#include "base/options.h"
#include "base/shift_jis_path.h"
#include "engine/entry_name_rules.h"
#include "engine/path_join.h"
#include "file_layer/windows_file_system.h"

namespace {

const size_t kResolvedSize = 2 * kPathSize;

template <size_t N>
bool WidePath(const char* path, WCHAR (&out)[N]) {
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, out, N) != 0;
}

// Where path really lies, every link on the way followed, as the platform names it (UTF-16).
bool ResolveWide(const char* path, WCHAR (&resolved)[kResolvedSize]) {
  WCHAR widePath[kPathSize];
  if (!WidePath(path, widePath)) return false;
  HANDLE file = CreateFileW(widePath, FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD length = GetFinalPathNameByHandleW(file, resolved, kResolvedSize,
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(file);
  return length > 0 && length < kResolvedSize;
}

bool ResolvePath(const char* path, char (&out)[kResolvedSize]) {
  WCHAR resolved[kResolvedSize];
  return ResolveWide(path, resolved) && ExactShiftJis(resolved, out, sizeof(out));
}

// The listed folder's real location, against which each entry's own is held.
struct ListedFolder {
  std::wstring resolved;
};

// An entry really lies where it is listed: its real location is its folder's real location and
// its own name. Wine shows a Linux link as a plain file or folder, and a link that stays inside
// the tree would still hand over what it leads to under a name of its own.
bool LiesWhereListed(const char* path, const WCHAR* name, const ListedFolder& folder) {
  WCHAR resolved[kResolvedSize];
  if (!ResolveWide(path, resolved)) return false;
  std::wstring expected = folder.resolved;
  if (expected.empty() || expected.back() != L'\\') expected += L'\\';
  expected += name;
  return CompareStringOrdinal(resolved, -1, expected.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// The folder itself must lie in the walk's root, where it really is too.
bool PrepareListedFolder(const char* dir, const WalkRoot& root, ListedFolder& folder) {
  WCHAR resolved[kResolvedSize];
  char exact[kResolvedSize];
  if (!ResolveWide(dir, resolved) || !ExactShiftJis(resolved, exact, sizeof(exact))) return false;
  if (std::strcmp(exact, root.resolvedPath) != 0 && !IsPathInsideFolder(exact, root.resolvedPath))
    return false;
  folder.resolved = resolved;
  return true;
}

bool IsLinkEntry(const WIN32_FIND_DATAW& data) {
  return IsLinkReparsePoint(data.dwFileAttributes, data.dwReserved0);
}

bool IsOfKinds(const WIN32_FIND_DATAW& data, ListedKinds kinds) {
  bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return kinds == ListedKinds::Both || folder == (kinds == ListedKinds::Folders);
}

// Decides on one raw entry and hands it on if the rules let it through.
void OfferEntry(const WIN32_FIND_DATAW& data, const char* dir, const char* pattern,
                ListedKinds kinds, const WalkRoot& root, const ListedFolder& folder,
                const EntryVisitor& visit) {
  if (!IsOfKinds(data, kinds)) return;
  char name[kPathSize];
  if (!ExactShiftJis(data.cFileName, name, sizeof(name))) return;
  if (!IsUsableEntryName(name) || !LongNameMatchesPattern(name, pattern)) return;
  if (IsSystemFolderName(name) || IsLinkEntry(data)) return;
  char path[kPathSize];
  if (!JoinPath(path, dir, name)) {
    path[0] = '\0';
  } else if (!IsPathInsideFolder(path, root.path) ||
             !LiesWhereListed(path, data.cFileName, folder)) {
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
  if (PathHasSystemFolder(folder)) return false;
  std::memcpy(root.path, folder, std::strlen(folder) + 1);
  if (!ResolvePath(folder, root.resolvedPath) || PathHasSystemFolder(root.resolvedPath)) {
    root.resolvedPath[0] = '\0';
    return false;
  }
  return true;
}

bool ForEachEntry(const char* dir, const char* pattern, ListedKinds kinds, const WalkRoot& root,
                  const StopTest& stopped, const EntryVisitor& visit) {
  if (root.resolvedPath[0] == '\0')
    return false;  // a root that could not be prepared bounds nothing
  char joined[kPathSize];
  WCHAR widePattern[kPathSize];
  if (!JoinPath(joined, dir, pattern) || !WidePath(joined, widePattern)) return false;
  ListedFolder folder;
  if (!PrepareListedFolder(dir, root, folder)) return false;
  WIN32_FIND_DATAW data;
  // The basic level leaves the short names out; they are never matched on anyway.
  HANDLE find =
      FindFirstFileExW(widePattern, FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return false;
  do {
    if (stopped()) break;
    OfferEntry(data, dir, pattern, kinds, root, folder, visit);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return true;
}
