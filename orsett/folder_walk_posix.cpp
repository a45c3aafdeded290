// Listing the regular files of a folder on Linux, and reading them for the finder.
#include "folder_walk_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <sys/stat.h>

#include "base/file_names.h"

namespace {

// Lists one folder; its subfolders go to pending. Its path is held once, its files' names after it.
void ListOneFolder(const std::string& folder, bool recursive, std::vector<std::string>& pending,
                   FileListing& files, std::vector<UnreadableFile>& unreadable) {
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) {
    unreadable.push_back({folder, std::string("cannot list: ") + std::strerror(errno)});
    return;
  }
  int descriptor = dirfd(listing);
  uint32_t folderIndex = AddListedFolder(files, JoinPath(folder, "", '/'));
  while (dirent* entry = readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    struct stat info;
    if (fstatat(descriptor, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      unreadable.push_back({JoinPath(folder, entry->d_name, '/'), std::strerror(errno)});
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      if (recursive) pending.push_back(JoinPath(folder, entry->d_name, '/'));
    } else if (S_ISREG(info.st_mode)) {
      uint64_t nanoseconds = static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000000000u +
                             static_cast<uint64_t>(info.st_mtim.tv_nsec);
      AddListedFile(files, folderIndex, entry->d_name, static_cast<uint64_t>(info.st_size),
                    nanoseconds);
    }
  }
  closedir(listing);
}

// An open file and what fstat told of it as it was opened.
struct OpenPosix {
  int fd;
  uint64_t size;
  FileId identity;
};

// Opens path from the folder last opened from, kept open: files come in path order, so most opens
// look up their name alone, not every folder of the path again.
int OpenThroughHeldFolder(PosixReading& reading, const std::string& path, int flags) {
  size_t cut = path.rfind('/');
  if (cut == std::string::npos) return open(path.c_str(), flags);
  std::string_view folder(path.data(), cut + 1);
  if (reading.folderFd < 0 || folder != reading.folder) {
    if (reading.folderFd >= 0) close(reading.folderFd);
    reading.folder.assign(folder);
    reading.folderFd = open(reading.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (reading.folderFd < 0) return open(path.c_str(), flags);
  }
  return openat(reading.folderFd, path.c_str() + cut + 1, flags);
}

void* OpenPosixFile(void* context, const std::string& path, ReadPattern pattern,
                    std::string* reason) {
  // O_NOFOLLOW: a link put in a file's place since the listing is not read through.
  int fd = OpenThroughHeldFolder(*static_cast<PosixReading*>(context), path,
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *reason = std::string("cannot open: ") + std::strerror(errno);
    return nullptr;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    *reason = "not a regular file";
    close(fd);
    return nullptr;
  }
  // A probe wants one page; the readahead window would read a small file whole from disk. A file
  // of one page has nothing more to read ahead, and a call fewer matters for many small files.
  if (pattern == ReadPattern::Probe && info.st_size > static_cast<off_t>(kHeadSize))
    posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  FileId identity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  return new OpenPosix{fd, static_cast<uint64_t>(info.st_size), identity};
}

// What the open found: the same file a moment ago, asked for once rather than twice.
bool DescribePosixFile(void* file, uint64_t* size, FileId* identity) {
  const OpenPosix& open = *static_cast<OpenPosix*>(file);
  *size = open.size;
  *identity = open.identity;
  return true;
}

int64_t ReadPosixFileAt(void* file, uint64_t offset, uint8_t* dst, size_t size) {
  for (;;) {
    ssize_t count = pread(static_cast<OpenPosix*>(file)->fd, dst, size, static_cast<off_t>(offset));
    if (count >= 0) return count;
    if (errno != EINTR) return -1;
  }
}

void ClosePosixFile(void* file) {
  close(static_cast<OpenPosix*>(file)->fd);
  delete static_cast<OpenPosix*>(file);
}

}  // namespace

bool ListPosixFolder(const std::string& folder, bool recursive, FileListing& files,
                     std::vector<UnreadableFile>& unreadable) {
  struct stat info;
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  std::vector<std::string> pending = {folder};
  while (!pending.empty()) {
    std::string next = pending.back();
    pending.pop_back();
    ListOneFolder(next, recursive, pending, files, unreadable);
  }
  return true;
}

PosixReading::~PosixReading() {
  if (folderFd >= 0) close(folderFd);
}

ContentAccess PosixContentAccess(PosixReading& reading) {
  ContentAccess access;
  access.context = &reading;
  access.open = OpenPosixFile;
  access.describe = DescribePosixFile;
  access.readAt = ReadPosixFileAt;
  access.close = ClosePosixFile;
  return access;
}
