// What tells one file from another that later takes its name: so that the file moved is the file
// checked.
#include "engine/file_identity.h"

#include "file_layer/windows_file_system.h"

namespace {

HANDLE OpenSharingEverything(const char* path) {
  // No write access and every sharing mode: a recorder or the move is never disturbed.
  // Backup semantics open a folder that took the file's place, so that it is told apart.
  return CreateFileA(path, FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

uint64_t Join(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

FileIdentity IdentityOfHandle(HANDLE file) {
  FileIdentity identity = {};
  BY_HANDLE_FILE_INFORMATION info;
  if (file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file, &info)) return identity;
  identity.known = true;
  identity.volume = info.dwVolumeSerialNumber;
  identity.index = Join(info.nFileIndexHigh, info.nFileIndexLow);
  identity.size = Join(info.nFileSizeHigh, info.nFileSizeLow);
  identity.lastWriteTime =
      Join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
  identity.attributes = info.dwFileAttributes;
  return identity;
}

// A folder or a link in the file's place; other attribute bits may change harmlessly.
DWORD KindBits(DWORD attributes) {
  return attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

FileIdentity IdentityOfOpenFile(HANDLE file) { return IdentityOfHandle(file); }

bool FileIndexOfOpenFile(HANDLE file, uint64_t* index) { return FileIndexOfHandle(file, index); }

FileIdentity ReadFileIdentity(const char* path) {
  HeldFile file(path);
  return file.identity();
}

bool IsSameUnchangedFile(const FileIdentity& before, const FileIdentity& now) {
  return before.known && now.known && before.volume == now.volume && before.index == now.index &&
         before.size == now.size && before.lastWriteTime == now.lastWriteTime &&
         KindBits(before.attributes) == KindBits(now.attributes);
}

HeldFile::HeldFile(const char* path) : handle_(OpenSharingEverything(path)) {}

HeldFile::~HeldFile() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

FileIdentity HeldFile::identity() const { return IdentityOfHandle(handle_); }
