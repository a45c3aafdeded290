// Listing a chosen folder on Windows through the one folder walk, and reading its files for the
// finder.
#include "folder_walk_windows.h"

#include <windows.h>

#include "base/options.h"
#include "engine/file_time.h"
#include "engine/folder_walk.h"

namespace {

// Lists one folder; its subfolders go to pending.
void ListOneFolder(const std::string& dir, const WalkRoot& root, bool recursive,
                   const std::atomic<bool>* cancel, std::atomic<uint64_t>* listed,
                   std::vector<std::string>& pending, std::vector<ListedFile>& files,
                   std::vector<UnreadableFile>& unreadable) {
  auto stopped = [cancel] { return cancel != nullptr && cancel->load(); };
  bool listedFolder = ForEachEntry(
      dir.c_str(), "*.*", ListedKinds::Both, root, stopped, [&](const FolderEntry& entry) {
        // The walk hands over an empty path when the full one does not fit, with name still set,
        // so the path reported is pieced together from dir.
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

// What the open learnt of the file, so that describing it and recording it ask Wine no more.
struct OpenWindowsFile {
  HANDLE handle;
  FileIdentity identity;
};

// Asks Windows only until one call succeeds; later handles get the stored number without being
// checked against it. A failure stores nothing, so the next open asks again.
bool VolumeOf(WindowsReading& reading, HANDLE handle, DWORD* volume) {
  if (!reading.volumeKnown) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle, &information)) return false;
    reading.volume = information.dwVolumeSerialNumber;
    reading.volumeKnown = true;
  }
  *volume = reading.volume;
  return true;
}

// What GetFileInformationByHandle would tell, with the volume asked for once a scan.
bool ReadIdentity(WindowsReading& reading, HANDLE handle, FileIdentity* identity) {
  DWORD volume = 0;
  *identity = {};
  if (!VolumeOf(reading, handle, &volume)) return false;
  *identity = IdentityOfOpenFileOnVolume(handle, volume);
  return identity->known;
}

// The first open's identity stays the record, and later opens are compared with it. One mismatch
// marks the path unknown, and no branch here sets it back: a file found as A, then B, then A again
// stays unknown.
void RecordIdentity(OpenedIdentities& opened, const std::string& path, const FileIdentity& now) {
  auto known = opened.find(path);
  if (known == opened.end()) {
    opened.emplace(path, now);
  } else if (!IsSameUnchangedFile(known->second, now)) {
    known->second.known = false;
  }
}

void* OpenWindowsFileFor(void* context, const std::string& path, ReadPattern pattern,
                         std::string* reason) {
  WindowsReading& reading = *static_cast<WindowsReading*>(context);
  WCHAR wide[kPathSize];
  // The path is in the system's ANSI code page. MB_ERR_INVALID_CHARS makes a malformed name fail
  // instead of turning into another one, and -1 counts the closing null, so a name too long for
  // wide fails too.
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path.c_str(), -1, wide, kPathSize) == 0) {
    *reason = "name cannot be read";
    return nullptr;
  }
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target, so that the
  // attributes read below show the link and it is refused.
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
  OpenWindowsFile* file = new OpenWindowsFile{handle, {}};
  // The order counts: the attributes hold something only once ReadIdentity has succeeded.
  bool plainFile = ReadIdentity(reading, handle, &file->identity) &&
                   (file->identity.attributes &
                    (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
                   GetFileType(handle) == FILE_TYPE_DISK;
  if (!plainFile) {
    CloseHandle(handle);
    delete file;
    *reason = "not a plain file";
    return nullptr;
  }
  if (reading.opened != nullptr) RecordIdentity(*reading.opened, path, file->identity);
  return file;
}

// The size and identity as the open read them: the file is held open, and a size that changed
// since shows when the bytes run short.
bool DescribeWindowsFile(void* file, uint64_t* size, FileId* identity) {
  const FileIdentity& known = static_cast<OpenWindowsFile*>(file)->identity;
  *size = known.size;
  identity->volume = known.volume;
  identity->index = known.index;
  return true;
}

int64_t ReadWindowsFileAt(void* file, uint64_t offset, uint8_t* dst, size_t size) {
  OVERLAPPED at = {};
  // The handle is synchronous, so at only gives the position, split in two halves: offset
  // 0x180000000 becomes Offset 0x80000000 and OffsetHigh 1.
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  // ReadFile counts in 32 bits: 4 GiB cast straight to DWORD would be 0 and read nothing. A larger
  // request is cut to 1 GiB, so fewer bytes than asked may come back before the file's end.
  DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  // With a position given, reading at or past the end fails with ERROR_HANDLE_EOF instead of
  // giving zero bytes; that is turned into 0, and other errors into -1.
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
  // pending is a stack, so the subfolder found last is listed first, and a deep tree costs no call
  // depth. A cancel leaves in files what was listed until then.
  while (!pending.empty() && !(cancel != nullptr && cancel->load())) {
    std::string next = pending.back();
    pending.pop_back();
    ListOneFolder(next, walkRoot, recursive, cancel, listed, pending, files, unreadable);
  }
}

ContentAccess WindowsContentAccess(WindowsReading& reading) {
  ContentAccess access;
  access.context = &reading;
  access.open = OpenWindowsFileFor;
  access.describe = DescribeWindowsFile;
  access.readAt = ReadWindowsFileAt;
  access.close = CloseWindowsFile;
  return access;
}
