// The file layer on Linux: descriptors opened without blocking or following a listed link, pread,
// a read lease to see writers, exclusive creation, renames that never replace.
#pragma once

#include <string>

#include "file_layer/file_system.h"

class PosixFileSystem : public FileSystem {
 public:
  // holdsLastFolder: each open goes through the descriptor of the last file's folder, kept open, so
  // that files opened in path order cost a lookup of their name alone. Such a file system is for
  // one thread, and for one scan: a folder made again at the same path later is looked up anew
  // only by a new one.
  explicit PosixFileSystem(bool holdsLastFolder = false);
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  std::unique_ptr<OpenedFile> Open(const std::string& path, const OpenRules& rules,
                                   OpenError* error) override;
  bool IsFolder(const std::string& path) override;
  bool ListFolder(const std::string& folder, std::vector<ListedEntry>* entries,
                  std::string* message) override;
  char Separator() const override { return '/'; }

  bool Exists(const std::string& path) override;
  bool FreeSpace(const std::string& folder, uint64_t* bytes) override;
  std::unique_ptr<NewFile> Create(const std::string& path, CreateError* error) override;
  bool Remove(const std::string& path) override;
  bool RenameWithoutReplacing(const std::string& from, const std::string& to,
                              std::string* message) override;

 private:
  int OpenDescriptor(const std::string& path, int flags);

  bool holdsLastFolder_;
  std::string heldFolder_;  // with its closing '/'
  int heldFolderFd_ = -1;
};

// True when another process holds the file open for writing (as far as a lease can tell).
bool PosixFileIsBeingWritten(int fd);
