// The one seam between the programs and the disk: open, describe, read at an offset, list a
// folder, make and rename outputs. Each platform has one real implementation, and tests have one in
// memory (memory_file_system.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What a folder listing says of one entry. Links of any kind, junctions and mount points are
// kOther: a walk never follows one.
enum class EntryKind { kFile, kFolder, kOther };

struct ListedEntry {
  std::string name;
  EntryKind kind = EntryKind::kOther;
};

// Two names of one file (hard links) share an identity: device and inode, or volume and file index.
struct FileId {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileId& other) const {
    return volume == other.volume && index == other.index;
  }
};

// What an open file was as it was opened.
struct FileDescription {
  uint64_t size = 0;
  FileId identity;
  uint64_t lastWriteTime = 0;  // in the platform's own units
  uint32_t attributes = 0;     // Windows' attribute bits; 0 elsewhere
};

// How an open file will be read: a few bytes at its start (no readahead wanted), or through.
enum class ReadPattern { kProbe, kThrough };

// Where a path came from. A name the user gave may be a link to the file meant; a name a listing
// gave was a plain file then, and a link put in its place since is refused, never read through.
enum class NameOrigin { kNamed, kListed };

struct OpenRules {
  NameOrigin origin = NameOrigin::kNamed;
  ReadPattern pattern = ReadPattern::kThrough;
  // A file that another program holds open for writing is refused as in use: half a recording
  // would be judged as a damaged one.
  bool refuseWhileWritten = false;
};

enum class OpenFailure { kNone, kUnreadable, kInUse };

struct OpenError {
  OpenFailure failure = OpenFailure::kNone;
  std::string message;  // English, for the report
};

// An open file, read at offsets from any thread; closed when destroyed.
class OpenedFile {
 public:
  virtual ~OpenedFile() = default;
  // Reads up to size bytes at offset into dst; the count read (0 at the end) or -1 on failure.
  virtual int64_t ReadAt(uint64_t offset, uint8_t* dst, size_t size) const = 0;
  // The size right now, to see whether the file changed while it was read; false when unknown.
  virtual bool CurrentSize(uint64_t* size) const = 0;
  // Size and identity as the open found them; false when they cannot be told.
  virtual bool Describe(FileDescription* description) const = 0;
  // The size when it was opened.
  virtual uint64_t OpenedSize() const = 0;
};

struct CreateError {
  bool nameTooLong = false;  // the file system takes no name that long
  std::string message;       // English, from the system
};

// A new file being written; Finish flushes it to the disk and closes it. Destroyed unfinished, it
// is closed without the flush.
class NewFile {
 public:
  virtual ~NewFile() = default;
  virtual bool Write(const uint8_t* data, size_t size) = 0;
  // False when the data may not all be on the disk.
  virtual bool Finish() = 0;
};

// The file system as the programs see it. Paths are the implementation's own form (UTF-8 unless it
// says otherwise).
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens path for reading by rules; null, with error filled in, when it cannot or may not.
  virtual std::unique_ptr<OpenedFile> Open(const std::string& path, const OpenRules& rules,
                                           OpenError* error) = 0;
  // Whether path names a folder (a link to one counts: the user named it).
  virtual bool IsFolder(const std::string& path) = 0;
  // The entries of folder, without . and .., in any order; false with message when it cannot be
  // read whole. A folder put in place as a link is not listed.
  virtual bool ListFolder(const std::string& folder, std::vector<ListedEntry>* entries,
                          std::string* message) = 0;
  virtual char Separator() const = 0;

  // Whether anything is at path; only a name that is surely free counts as free.
  virtual bool Exists(const std::string& path) = 0;
  // The bytes a new file in folder may take; false when unknown.
  virtual bool FreeSpace(const std::string& folder, uint64_t* bytes) = 0;
  // Makes a new file, never opening an existing one or a link planted under its name; null with
  // error filled in when it cannot.
  virtual std::unique_ptr<NewFile> Create(const std::string& path, CreateError* error) = 0;
  virtual bool Remove(const std::string& path) = 0;
  // Renames without ever replacing an existing file; false with message.
  virtual bool RenameWithoutReplacing(const std::string& from, const std::string& to,
                                      std::string* message) = 0;
};
