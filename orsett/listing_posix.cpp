// Listing the regular files of a folder on Linux.
#include "listing_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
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
  struct stat own;
  bool ownKnown = fstat(descriptor, &own) == 0;
  uint32_t folderIndex = AddListedFolder(files, JoinPath(folder, "", '/'));
  while (dirent* entry = readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    struct stat info;
    if (fstatat(descriptor, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      unreadable.push_back({JoinPath(folder, entry->d_name, '/'), std::strerror(errno)});
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      // A folder on another file system is mounted there: like a junction on Windows it leads out
      // of the tree, so it is never entered.
      bool mounted = !ownKnown || info.st_dev != own.st_dev;
      if (recursive && !mounted) pending.push_back(JoinPath(folder, entry->d_name, '/'));
    } else if (S_ISREG(info.st_mode)) {
      uint64_t nanoseconds = static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000000000u +
                             static_cast<uint64_t>(info.st_mtim.tv_nsec);
      AddListedFile(files, folderIndex, entry->d_name, static_cast<uint64_t>(info.st_size),
                    nanoseconds);
    }
  }
  closedir(listing);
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
