// The file layer in memory, for tests: files, folders and refusals set up by the test, and what was
// opened and read counted.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "file_layer/file_system.h"

// An open file over bytes the caller keeps alive: the input a test or a fuzz target hands a
// reader.
class MemoryFile : public OpenedFile {
 public:
  MemoryFile(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int64_t ReadAt(uint64_t offset, uint8_t* dst, size_t size) const override;
  bool CurrentSize(uint64_t* size) const override;
  bool Describe(FileDescription* description) const override;
  uint64_t OpenedSize() const override { return size_; }

 private:
  const uint8_t* data_;
  size_t size_;
};

struct StoredFile {
  std::string bytes;
  FileId identity;
  bool unreadable = false;  // every open fails: "cannot open"
  bool inUse = false;       // an open that refuses files being written fails
};

// Opens may come from several threads at once; set the files up before.
class MemoryFileSystem : public FileSystem {
 public:
  MemoryFileSystem() = default;
  MemoryFileSystem(const MemoryFileSystem& other);
  MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

  // A file of bytes with an identity of its own.
  void Add(const std::string& path, const std::string& bytes);
  // Another name of existing, the same identity.
  void Link(const std::string& path, const std::string& existing);

  std::unique_ptr<OpenedFile> Open(const std::string& path, const OpenRules& rules,
                                   OpenError* error) override;
  bool IsFolder(const std::string& path) override;
  bool ListFolder(const std::string& folder, std::vector<ListedEntry>* entries,
                  std::string* message) override;
  char Separator() const override { return separator; }

  bool Exists(const std::string& path) override;
  bool FreeSpace(const std::string& folder, uint64_t* bytes) override;
  std::unique_ptr<NewFile> Create(const std::string& path, CreateError* error) override;
  bool Remove(const std::string& path) override;
  bool RenameWithoutReplacing(const std::string& from, const std::string& to,
                              std::string* message) override;

  std::map<std::string, StoredFile> files;
  std::map<std::string, std::vector<ListedEntry>> folders;
  std::set<std::string> unreadableFolders;  // listed with "cannot read the folder: denied"
  char separator = '/';
  uint64_t freeBytes = uint64_t(1) << 40;

  // What the opens did: counted under the lock, read once the work is done.
  std::map<std::string, uint64_t> bytesRead;  // per path
  std::map<std::string, int> opens;
  int openNow = 0;
  int mostOpenAtOnce = 0;
  std::vector<OpenRules> rulesAsked;  // every open's rules, in order

 private:
  friend class StoredOpenFile;
  friend class StoredNewFile;
  std::mutex lock_;
  uint64_t nextIndex_ = 1;
};
