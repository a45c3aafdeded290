// The file layer in memory: the files a test set up, with every open and read counted.
#include "file_layer/memory_file_system.h"

#include <algorithm>
#include <cstring>

namespace {

// Serves files from a map of path to StoredFile, and counts opens and reads. Open and Create hand
// out handles that refer to the map's own entry, so both the entry and the file system must stay
// in place while a handle is used. One lock guards the counters and the calls that open, create,
// remove or rename; Add, Link, IsFolder and ListFolder take no lock, so nothing may change the
// maps from another thread meanwhile.
int64_t CopyOut(const uint8_t* data, size_t size, uint64_t offset, uint8_t* dst, size_t wanted) {
  // Tested first, so that size - offset cannot wrap. With 5 bytes, offset 3 and 8 wanted give 2,
  // and offset 5 gives 0.
  if (offset >= size) return 0;
  size_t count = std::min<uint64_t>(wanted, size - offset);
  std::memcpy(dst, data + offset, count);
  return static_cast<int64_t>(count);
}

}  // namespace

int64_t MemoryFile::ReadAt(uint64_t offset, uint8_t* dst, size_t size) const {
  return CopyOut(data_, size_, offset, dst, size);
}

bool MemoryFile::CurrentSize(uint64_t* size) const {
  *size = size_;
  return true;
}

bool MemoryFile::Describe(FileDescription* description) const {
  *description = FileDescription();
  description->size = size_;
  return true;
}

class StoredOpenFile : public OpenedFile {
 public:
  StoredOpenFile(MemoryFileSystem& files, const std::string& path, const StoredFile& stored)
      : files_(files), path_(path), stored_(stored) {}
  ~StoredOpenFile() override {
    std::lock_guard<std::mutex> hold(files_.lock_);
    files_.openNow--;
  }

  int64_t ReadAt(uint64_t offset, uint8_t* dst, size_t size) const override {
    int64_t got = CopyOut(reinterpret_cast<const uint8_t*>(stored_.bytes.data()),
                          stored_.bytes.size(), offset, dst, size);
    std::lock_guard<std::mutex> hold(files_.lock_);
    // Counted under the name opened, so two linked names have separate counts. got is never
    // negative, as CopyOut returns 0 or more.
    files_.bytesRead[path_] += static_cast<uint64_t>(got);
    return got;
  }

  bool CurrentSize(uint64_t* size) const override {
    *size = stored_.bytes.size();
    return true;
  }

  bool Describe(FileDescription* description) const override {
    *description = FileDescription();
    description->size = stored_.bytes.size();
    description->identity = stored_.identity;
    return true;
  }

  uint64_t OpenedSize() const override { return stored_.bytes.size(); }

 private:
  MemoryFileSystem& files_;
  std::string path_;
  const StoredFile& stored_;
};

// Write appends to the map's entry at once, so the bytes show under the path before Finish. A
// rename erases that entry, so no Write may follow it.
class StoredNewFile : public NewFile {
 public:
  StoredNewFile(MemoryFileSystem& files, StoredFile& stored) : files_(files), stored_(stored) {}

  bool Write(const uint8_t* data, size_t size) override {
    std::lock_guard<std::mutex> hold(files_.lock_);
    stored_.bytes.append(reinterpret_cast<const char*>(data), size);
    return true;
  }

  bool Finish() override { return true; }

 private:
  MemoryFileSystem& files_;
  StoredFile& stored_;
};

// Copies what a test set up, but not the counts, which start at zero, nor the lock, since a mutex
// cannot be copied. nextIndex_ comes along so that a file added to the copy does not share the
// identity of a copied one.
MemoryFileSystem::MemoryFileSystem(const MemoryFileSystem& other)
    : FileSystem(),
      files(other.files),
      folders(other.folders),
      unreadableFolders(other.unreadableFolders),
      separator(other.separator),
      freeBytes(other.freeBytes),
      nextIndex_(other.nextIndex_) {}

void MemoryFileSystem::Add(const std::string& path, const std::string& bytes) {
  StoredFile stored;
  stored.bytes = bytes;
  stored.identity = {1, nextIndex_++};
  files[path] = stored;
}

// Copies the whole StoredFile, flags included; later changes to one name do not reach the other.
// existing must have been added before, or operator[] makes an empty file under both names.
void MemoryFileSystem::Link(const std::string& path, const std::string& existing) {
  files[path] = files[existing];
}

std::unique_ptr<OpenedFile> MemoryFileSystem::Open(const std::string& path, const OpenRules& rules,
                                                   OpenError* error) {
  std::lock_guard<std::mutex> hold(lock_);
  // Recorded before any refusal, so rulesAsked has the failed opens too, while opens counts those
  // that succeeded.
  rulesAsked.push_back(rules);
  auto found = files.find(path);
  if (found == files.end() || found->second.unreadable) {
    error->failure = OpenFailure::kUnreadable;
    error->message = found == files.end() ? "cannot open: no such file" : "cannot open";
    return nullptr;
  }
  if (found->second.inUse && rules.refuseWhileWritten) {
    error->failure = OpenFailure::kInUse;
    error->message = "another program has the file open for writing";
    return nullptr;
  }
  opens[path]++;
  mostOpenAtOnce = std::max(mostOpenAtOnce, ++openNow);
  return std::make_unique<StoredOpenFile>(*this, path, found->second);
}

bool MemoryFileSystem::IsFolder(const std::string& path) {
  return folders.count(path) > 0 || unreadableFolders.count(path) > 0;
}

bool MemoryFileSystem::ListFolder(const std::string& folder, std::vector<ListedEntry>* entries,
                                  std::string* message) {
  auto found = folders.find(folder);
  if (unreadableFolders.count(folder) > 0 || found == folders.end()) {
    *message = "cannot read the folder: denied";
    return false;
  }
  entries->insert(entries->end(), found->second.begin(), found->second.end());
  return true;
}

bool MemoryFileSystem::Exists(const std::string& path) {
  std::lock_guard<std::mutex> hold(lock_);
  return files.count(path) > 0 || folders.count(path) > 0;
}

bool MemoryFileSystem::FreeSpace(const std::string&, uint64_t* bytes) {
  *bytes = freeBytes;
  return true;
}

// The test for the name and its insertion share one hold of the lock, so of two threads creating
// the same path just one gets it.
std::unique_ptr<NewFile> MemoryFileSystem::Create(const std::string& path, CreateError* error) {
  std::lock_guard<std::mutex> hold(lock_);
  if (files.count(path) > 0 || folders.count(path) > 0) {
    error->message = "File exists";
    return nullptr;
  }
  StoredFile& stored = files[path];
  stored.identity = {1, nextIndex_++};
  return std::make_unique<StoredNewFile>(*this, stored);
}

bool MemoryFileSystem::Remove(const std::string& path) {
  std::lock_guard<std::mutex> hold(lock_);
  return files.erase(path) > 0;
}

// The identity moves with the bytes. Renaming a file to its own name is refused as existing.
bool MemoryFileSystem::RenameWithoutReplacing(const std::string& from, const std::string& to,
                                              std::string* message) {
  std::lock_guard<std::mutex> hold(lock_);
  auto found = files.find(from);
  if (found == files.end() || files.count(to) > 0 || folders.count(to) > 0) {
    *message = found == files.end() ? "No such file or directory" : "File exists";
    return false;
  }
  files[to] = found->second;
  files.erase(from);
  return true;
}
