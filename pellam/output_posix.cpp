// The Linux output layer: exclusive creation, fsync before the rename, renames that never replace.
#include "output_posix.h"

#include "output_names.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

struct PosixOutput {
  int fd = -1;
  uint64_t written = 0;
  uint64_t flushedTo = 0;  // where the last early write-back began
};

// The disk starts writing while the rest is still being made, so that the final fsync
// waits for little more than the last stretch.
constexpr uint64_t kWriteBackStep = 8 << 20;

// Only a name that is surely free counts as free; a name too long is left to create, which says so.
bool Exists(void*, const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 || (errno != ENOENT && errno != ENAMETOOLONG);
}

bool IsFolder(void*, const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FreeSpace(void*, const std::string& folder, uint64_t* bytes) {
  struct statvfs info;
  if (statvfs(folder.c_str(), &info) != 0) return false;
  *bytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
  return true;
}

bool WriteAll(void* context, const uint8_t* data, size_t size) {
  PosixOutput* output = static_cast<PosixOutput*>(context);
  while (size > 0) {
    ssize_t count = write(output->fd, data, size);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    data += count;
    size -= static_cast<size_t>(count);
    output->written += static_cast<uint64_t>(count);
  }
  if (output->written - output->flushedTo >= kWriteBackStep) {
    sync_file_range(output->fd, static_cast<off_t>(output->flushedTo),
                    static_cast<off_t>(output->written - output->flushedTo), SYNC_FILE_RANGE_WRITE);
    output->flushedTo = output->written;
  }
  return true;
}

bool Create(void*, const std::string& path, ByteSink* sink, std::string* message) {
  // O_EXCL: an existing file, or a link planted under the name, is never opened.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    *message = errno == ENAMETOOLONG ? TemporaryNameTooLongText(path) : std::strerror(errno);
    return false;
  }
  PosixOutput* output = new PosixOutput;
  output->fd = fd;
  sink->context = output;
  sink->write = WriteAll;
  return true;
}

bool Close(void*, ByteSink* sink) {
  PosixOutput* output = static_cast<PosixOutput*>(sink->context);
  bool synced = fsync(output->fd) == 0;
  bool closed = close(output->fd) == 0;
  delete output;
  sink->context = nullptr;
  return synced && closed;
}

bool Remove(void*, const std::string& path) { return unlink(path.c_str()) == 0; }

bool Rename(void*, const std::string& from, const std::string& to, std::string* message) {
  // A hard link fails when the name exists, where rename would replace it.
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return true;
  }
  *message = std::strerror(errno);
  return false;
}

}  // namespace

OutputAccess PosixOutputAccess() {
  OutputAccess access;
  access.exists = Exists;
  access.isFolder = IsFolder;
  access.freeSpace = FreeSpace;
  access.create = Create;
  access.close = Close;
  access.remove = Remove;
  access.rename = Rename;
  return access;
}
