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

// What the open read of the file once, so that describing it and recording it ask Wine no more.
struct OpenWindowsFile {
  HANDLE handle;
  BY_HANDLE_FILE_INFORMATION information;
};

uint64_t Join(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& information) {
  FileIdentity identity = {};
  identity.known = true;
  identity.volume = information.dwVolumeSerialNumber;
  identity.index = Join(information.nFileIndexHigh, information.nFileIndexLow);
  identity.size = Join(information.nFileSizeHigh, information.nFileSizeLow);
  identity.lastWriteTime =
      Join(information.ftLastWriteTime.dwHighDateTime, information.ftLastWriteTime.dwLowDateTime);
  identity.attributes = information.dwFileAttributes;
  return identity;
}

void RecordIdentity(OpenedIdentities& opened, const std::string& path,
                    const BY_HANDLE_FILE_INFORMATION& information) {
  FileIdentity now = IdentityOf(information);
  auto known = opened.find(path);
  if (known == opened.end()) {
    opened.emplace(path, now);
  } else if (!IsSameUnchangedFile(known->second, now)) {
    known->second.known = false;
  }
}

void* OpenWindowsFileFor(void* context, const std::string& path, ReadPattern pattern,
                         std::string* reason) {
  WCHAR wide[kPathSize];
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path.c_str(), -1, wide, kPathSize) == 0) {
    *reason = "name cannot be read";
    return nullptr;
  }
  DWORD flags =
      FILE_FLAG_OPEN_REPARSE_POINT |
      (pattern == ReadPattern::Probe ? FILE_FLAG_RANDOM_ACCESS : FILE_FLAG_SEQUENTIAL_SCAN);
  HANDLE handle =
      CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *reason = "cannot open (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  // One information call a file: under Wine each costs about a millisecond.
  OpenWindowsFile* file = new OpenWindowsFile{handle, {}};
  bool plainFile = GetFileInformationByHandle(handle, &file->information) &&
                   (file->information.dwFileAttributes &
                    (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
                   GetFileType(handle) == FILE_TYPE_DISK;
  if (!plainFile) {
    CloseHandle(handle);
    delete file;
    *reason = "not a plain file";
    return nullptr;
  }
  if (context != nullptr)
    RecordIdentity(*static_cast<OpenedIdentities*>(context), path, file->information);
  return file;
}

// The size and identity as the open read them: the file is held open, and a size that changed
// since shows when the bytes run short.
bool DescribeWindowsFile(void* file, uint64_t* size, FileId* identity) {
  const BY_HANDLE_FILE_INFORMATION& information = static_cast<OpenWindowsFile*>(file)->information;
  *size = Join(information.nFileSizeHigh, information.nFileSizeLow);
  identity->volume = information.dwVolumeSerialNumber;
  identity->index = Join(information.nFileIndexHigh, information.nFileIndexLow);
  return true;
}

int64_t ReadWindowsFileAt(void* file, uint64_t offset, uint8_t* dst, size_t size) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  if (!ReadFile(static_cast<OpenWindowsFile*>(file)->handle, dst, want, &got, &at))
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  return got;
}

void CloseWindowsFile(void* file) {
  CloseHandle(static_cast<OpenWindowsFile*>(file)->handle);
  delete static_cast<OpenWindowsFile*>(file);
}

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
  access.open = OpenWindowsFileFor;
  access.describe = DescribeWindowsFile;
  access.readAt = ReadWindowsFileAt;
  access.close = CloseWindowsFile;
  return access;
}
