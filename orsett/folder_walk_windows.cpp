// Listing a chosen folder on Windows through the one folder walk, and reading its files for the
// finder.
#include "folder_walk_windows.h"

#include <windows.h>

#include "base/options.h"
#include "engine/folder_entries.h"
#include "engine/folder_walk.h"

namespace {

// Lists one folder; its subfolders go to pending.
void ListOneFolder(const std::string& dir, const WalkRoot& root, bool recursive,
                   const std::atomic<bool>* cancel, std::atomic<uint64_t>* listed,
                   std::vector<std::string>& pending, std::vector<ListedFile>& files,
                   std::vector<UnreadableFile>& unreadable) {
  auto stopped = [cancel] { return cancel != nullptr && cancel->load(); };
  bool listedFolder = ForEachEntry(
      dir.c_str(), "*.*", EntryKinds::Both, root, stopped, [&](const FolderEntry& entry) {
        if (entry.path[0] == '\0') {
          unreadable.push_back({dir + "\\" + entry.name, "path too long"});
          return;
        }
        if (IsFolderEntry(entry)) {
          if (recursive) pending.emplace_back(entry.path);
          return;
        }
        files.push_back({entry.path, entry.size, FileTimeCount(entry.lastWriteTime)});
        if (listed != nullptr) listed->fetch_add(1);
      });
  if (!listedFolder) unreadable.push_back({dir, "cannot list"});
}

void RecordIdentity(OpenedIdentities& opened, const std::string& path, HANDLE handle) {
  FileIdentity now = IdentityOfOpenFile(handle);
  auto known = opened.find(path);
  if (known == opened.end()) {
    opened.emplace(path, now);
  } else if (!IsSameUnchangedFile(known->second, now)) {
    known->second.known = false;
  }
}

void* OpenWindowsFile(void* context, const std::string& path, std::string* reason) {
  WCHAR wide[kPathSize];
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path.c_str(), -1, wide, kPathSize) == 0) {
    *reason = "name cannot be read";
    return nullptr;
  }
  HANDLE handle = CreateFileW(
      wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *reason = "cannot open (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION information;
  bool plainFile =
      GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &information) &&
      (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
          0;
  if (!plainFile) {
    CloseHandle(handle);
    *reason = "not a plain file";
    return nullptr;
  }
  if (context != nullptr) RecordIdentity(*static_cast<OpenedIdentities*>(context), path, handle);
  return handle;
}

bool DescribeWindowsFile(void* file, uint64_t* size, FileId* identity) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(static_cast<HANDLE>(file), &information)) return false;
  *size = (static_cast<uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  identity->volume = information.dwVolumeSerialNumber;
  identity->index =
      (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return true;
}

int64_t ReadWindowsFileAt(void* file, uint64_t offset, uint8_t* dst, size_t size) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  if (!ReadFile(static_cast<HANDLE>(file), dst, want, &got, &at))
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  return got;
}

void CloseWindowsFile(void* file) { CloseHandle(static_cast<HANDLE>(file)); }

}  // namespace

void ListWindowsFolder(const char* root, bool recursive, const std::atomic<bool>* cancel,
                       std::atomic<uint64_t>* listed, std::vector<ListedFile>& files,
                       std::vector<UnreadableFile>& unreadable) {
  WalkRoot walkRoot;
  if (!PrepareWalkRoot(root, walkRoot)) {
    unreadable.push_back({root, "cannot list"});
    return;
  }
  std::vector<std::string> pending = {walkRoot.path};
  while (!pending.empty() && !(cancel != nullptr && cancel->load())) {
    std::string next = pending.back();
    pending.pop_back();
    ListOneFolder(next, walkRoot, recursive, cancel, listed, pending, files, unreadable);
  }
}

ContentAccess WindowsContentAccess(OpenedIdentities* opened) {
  ContentAccess access;
  access.context = opened;
  access.open = OpenWindowsFile;
  access.describe = DescribeWindowsFile;
  access.readAt = ReadWindowsFileAt;
  access.close = CloseWindowsFile;
  return access;
}
