// The Linux file layer: open without blocking, refuse folders, detect writers, read with pread,
// list folders.
#include "file_access_posix.h"

#include "flv/flv_checker.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>

namespace {

struct PosixFile {
  int fd = -1;
};

int64_t ReadDescriptorAt(void* context, uint64_t offset, uint8_t* dst, size_t size) {
  int fd = static_cast<PosixFile*>(context)->fd;
  for (;;) {
    ssize_t count = pread(fd, dst, size, static_cast<off_t>(offset));
    if (count >= 0) return count;
    if (errno != EINTR) return -1;
  }
}

bool DescriptorSize(void* context, uint64_t* size) {
  struct stat info;
  if (fstat(static_cast<PosixFile*>(context)->fd, &info) != 0) return false;
  *size = static_cast<uint64_t>(info.st_size);
  return true;
}

int OpenPosixWith(int extraFlags, const std::string& path, ByteSource* source,
                  std::string* message) {
  // O_NONBLOCK keeps a named pipe from stalling the open; such a thing is refused below.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | extraFlags);
  if (fd < 0) {
    *message = errno == ELOOP && (extraFlags & O_NOFOLLOW)
                   ? std::string("became a link since its folder was read")
                   : std::string("cannot open: ") + std::strerror(errno);
    return kExitUnjudged;
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    *message = std::string("cannot read its status: ") + std::strerror(errno);
    close(fd);
    return kExitUnjudged;
  }
  if (!S_ISREG(info.st_mode)) {
    *message = S_ISDIR(info.st_mode) ? "a folder, not a file" : "not a regular file";
    close(fd);
    return kExitUnjudged;
  }
  if (PosixFileIsBeingWritten(fd)) {
    *message = "another program has the file open for writing";
    close(fd);
    return kExitInUse;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  PosixFile* file = new PosixFile;
  file->fd = fd;
  source->context = file;
  source->readAt = ReadDescriptorAt;
  source->currentSize = DescriptorSize;
  source->size = static_cast<uint64_t>(info.st_size);
  return 0;
}

int OpenPosix(void*, const std::string& path, ByteSource* source, std::string* message) {
  return OpenPosixWith(0, path, source, message);
}

// A file the walk listed as a regular one: a link put in its place since is not read through.
int OpenListedPosix(void*, const std::string& path, ByteSource* source, std::string* message) {
  return OpenPosixWith(O_NOFOLLOW, path, source, message);
}

void ClosePosix(void*, ByteSource* source) {
  PosixFile* file = static_cast<PosixFile*>(source->context);
  close(file->fd);
  delete file;
  source->context = nullptr;
}

bool IsPosixFolder(void*, const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A folder on another file system is mounted there: like a junction on Windows it leads out of
// the tree, so it is never entered.
EntryKind KindOfFolderAt(int folder, const char* name) {
  struct stat own, entry;
  if (fstat(folder, &own) != 0 || fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) != 0)
    return EntryKind::kOther;
  return S_ISDIR(entry.st_mode) && entry.st_dev == own.st_dev ? EntryKind::kFolder
                                                              : EntryKind::kOther;
}

// The kind of one entry as it is, a link never followed.
EntryKind KindAt(int folder, const dirent* entry) {
  if (entry->d_type == DT_REG) return EntryKind::kFile;
  if (entry->d_type == DT_DIR) return KindOfFolderAt(folder, entry->d_name);
  if (entry->d_type != DT_UNKNOWN) return EntryKind::kOther;
  struct stat info;  // a file system that does not fill in d_type
  if (fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::kOther;
  return S_ISREG(info.st_mode)   ? EntryKind::kFile
         : S_ISDIR(info.st_mode) ? KindOfFolderAt(folder, entry->d_name)
                                 : EntryKind::kOther;
}

bool ListPosixFolder(void*, const std::string& folder, std::vector<ListedEntry>* entries,
                     std::string* message) {
  // O_NOFOLLOW: a folder swapped for a link since it was listed is not entered.
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  DIR* listing = fd < 0 ? nullptr : fdopendir(fd);
  if (listing == nullptr) {
    *message = std::string("cannot read the folder: ") + std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  bool complete = true;
  for (;;) {
    errno = 0;
    dirent* entry = readdir(listing);
    if (entry == nullptr) {
      complete = errno == 0;
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    entries->push_back({entry->d_name, KindAt(fd, entry)});
  }
  if (!complete) *message = std::string("cannot read the whole folder: ") + std::strerror(errno);
  closedir(listing);
  return complete;
}

}  // namespace

bool PosixFileIsBeingWritten(int fd) {
  // A read lease is refused with EAGAIN exactly while some descriptor has the file open for
  // writing. Other refusals (not the owner, a file system without leases) tell nothing.
  // A writer arriving during the instant the lease is held would signal SIGIO: ignore it.
  signal(SIGIO, SIG_IGN);
  if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
    fcntl(fd, F_SETLEASE, F_UNLCK);
    return false;
  }
  return errno == EAGAIN;
}

FileAccess PosixFileAccess() {
  FileAccess access;
  access.open = OpenPosix;
  access.close = ClosePosix;
  access.openListed = OpenListedPosix;
  access.isFolder = IsPosixFolder;
  access.listFolder = ListPosixFolder;
  access.separator = '/';
  return access;
}
