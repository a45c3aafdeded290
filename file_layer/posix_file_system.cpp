// The file layer on Linux: open without blocking, refuse what is no regular file, detect writers,
// read with pread, list folders without following links, create and rename outputs safely.
#include "file_layer/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

// A file of one page has nothing to read ahead; a probe of a larger one wants that page alone.
constexpr off_t kPageSize = 4096;

class PosixOpenFile : public OpenedFile {
 public:
  PosixOpenFile(int fd, const struct stat& info) : fd_(fd) {
    description_.size = static_cast<uint64_t>(info.st_size);
    description_.identity = {static_cast<uint64_t>(info.st_dev),
                             static_cast<uint64_t>(info.st_ino)};
    description_.lastWriteTime = static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000000000u +
                                 static_cast<uint64_t>(info.st_mtim.tv_nsec);
  }
  ~PosixOpenFile() override { close(fd_); }

  int64_t ReadAt(uint64_t offset, uint8_t* dst, size_t size) const override {
    for (;;) {
      ssize_t count = pread(fd_, dst, size, static_cast<off_t>(offset));
      if (count >= 0) return count;
      if (errno != EINTR) return -1;
    }
  }

  bool CurrentSize(uint64_t* size) const override {
    struct stat info;
    if (fstat(fd_, &info) != 0) return false;
    *size = static_cast<uint64_t>(info.st_size);
    return true;
  }

  // What the open's fstat found: the same file a moment ago, asked for once rather than twice.
  bool Describe(FileDescription* description) const override {
    *description = description_;
    return true;
  }

  uint64_t OpenedSize() const override { return description_.size; }

 private:
  int fd_;
  FileDescription description_;
};

// The disk starts writing while the rest is still being made, so that the final fsync waits for
// little more than the last stretch.
constexpr uint64_t kWriteBackStep = 8 << 20;

class PosixNewFile : public NewFile {
 public:
  explicit PosixNewFile(int fd) : fd_(fd) {}
  ~PosixNewFile() override {
    if (fd_ >= 0) close(fd_);
  }

  bool Write(const uint8_t* data, size_t size) override {
    while (size > 0) {
      ssize_t count = write(fd_, data, size);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return false;
      data += count;
      size -= static_cast<size_t>(count);
      written_ += static_cast<uint64_t>(count);
    }
    if (written_ - flushedTo_ >= kWriteBackStep) {
      sync_file_range(fd_, static_cast<off_t>(flushedTo_),
                      static_cast<off_t>(written_ - flushedTo_), SYNC_FILE_RANGE_WRITE);
      flushedTo_ = written_;
    }
    return true;
  }

  bool Finish() override {
    bool synced = fsync(fd_) == 0;
    bool closed = close(fd_) == 0;
    fd_ = -1;
    return synced && closed;
  }

 private:
  int fd_;
  uint64_t written_ = 0;
  uint64_t flushedTo_ = 0;  // where the last early write-back began
};

std::unique_ptr<OpenedFile> Refuse(int fd, OpenFailure failure, const std::string& message,
                                   OpenError* error) {
  if (fd >= 0) close(fd);
  error->failure = failure;
  error->message = message;
  return nullptr;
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

}  // namespace

PosixFileSystem::PosixFileSystem(bool holdsLastFolder) : holdsLastFolder_(holdsLastFolder) {}

PosixFileSystem::~PosixFileSystem() {
  if (heldFolderFd_ >= 0) close(heldFolderFd_);
}

// Opens path from the folder last opened from, kept open: files that come in path order mostly
// look up their name alone, not every folder of the path again.
int PosixFileSystem::OpenDescriptor(const std::string& path, int flags) {
  size_t cut = path.rfind('/');
  if (!holdsLastFolder_ || cut == std::string::npos || cut + 1 == path.size())
    return open(path.c_str(), flags);
  std::string_view folder(path.data(), cut + 1);
  if (heldFolderFd_ < 0 || folder != heldFolder_) {
    if (heldFolderFd_ >= 0) close(heldFolderFd_);
    heldFolder_.assign(folder);
    heldFolderFd_ = open(heldFolder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (heldFolderFd_ < 0) return open(path.c_str(), flags);
  }
  return openat(heldFolderFd_, path.c_str() + cut + 1, flags);
}

std::unique_ptr<OpenedFile> PosixFileSystem::Open(const std::string& path, const OpenRules& rules,
                                                  OpenError* error) {
  bool listed = rules.origin == NameOrigin::kListed;
  // O_NONBLOCK keeps a named pipe from stalling the open; such a thing is refused below.
  // O_NOFOLLOW: a link put in a listed file's place since is not read through.
  int fd = OpenDescriptor(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | (listed ? O_NOFOLLOW : 0));
  if (fd < 0) {
    return Refuse(-1, OpenFailure::kUnreadable,
                  errno == ELOOP && listed ? std::string("became a link since its folder was read")
                                           : std::string("cannot open: ") + std::strerror(errno),
                  error);
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    return Refuse(fd, OpenFailure::kUnreadable,
                  std::string("cannot read its status: ") + std::strerror(errno), error);
  }
  if (!S_ISREG(info.st_mode)) {
    return Refuse(fd, OpenFailure::kUnreadable,
                  S_ISDIR(info.st_mode) ? "a folder, not a file" : "not a regular file", error);
  }
  if (rules.refuseWhileWritten && PosixFileIsBeingWritten(fd)) {
    return Refuse(fd, OpenFailure::kInUse, "another program has the file open for writing", error);
  }
  if (rules.pattern == ReadPattern::kThrough) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  } else if (info.st_size > kPageSize) {
    // The readahead window would read a small file whole from disk for a probe of its start.
    posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  }
  return std::make_unique<PosixOpenFile>(fd, info);
}

bool PosixFileSystem::IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool PosixFileSystem::ListFolder(const std::string& folder, std::vector<ListedEntry>* entries,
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

// A name too long is left to Create, which says so.
bool PosixFileSystem::Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 || (errno != ENOENT && errno != ENAMETOOLONG);
}

bool PosixFileSystem::FreeSpace(const std::string& folder, uint64_t* bytes) {
  struct statvfs info;
  if (statvfs(folder.c_str(), &info) != 0) return false;
  *bytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
  return true;
}

std::unique_ptr<NewFile> PosixFileSystem::Create(const std::string& path, CreateError* error) {
  // O_EXCL: an existing file, or a link planted under the name, is never opened.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    error->nameTooLong = errno == ENAMETOOLONG;
    error->message = std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<PosixNewFile>(fd);
}

bool PosixFileSystem::Remove(const std::string& path) { return unlink(path.c_str()) == 0; }

bool PosixFileSystem::RenameWithoutReplacing(const std::string& from, const std::string& to,
                                             std::string* message) {
  // A hard link fails when the name exists, where rename would replace it.
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return true;
  }
  *message = std::strerror(errno);
  return false;
}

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
