// Finding exact duplicates and incomplete copies among files already listed, reading as little as
// can be.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One file the walk found: its path as reached from the folder given, and its size then.
struct ListedFile {
  std::string path;
  uint64_t size = 0;
  uint64_t lastWriteTime = 0;  // in the platform's own units; compared, never shown from here
};

// The files a walk found, held compactly for a million of them: each folder's path once (with its
// closing separator) and each file's name in one arena of bytes, and one fixed record a file. A
// file's path is its folder's followed by its name.
struct FileListing {
  struct Folder {
    uint64_t start = 0;
    uint32_t length = 0;
  };
  struct File {
    uint64_t nameStart = 0;
    uint64_t size = 0;
    uint64_t lastWriteTime = 0;
    uint32_t folder = 0;
    uint32_t nameLength = 0;
  };
  std::vector<char> bytes;
  std::vector<Folder> folders;
  std::vector<File> files;
};

// A folder whose files follow; prefix is its path with its closing separator ("" for none).
uint32_t AddListedFolder(FileListing& listing, std::string_view prefix);
void AddListedFile(FileListing& listing, uint32_t folder, std::string_view name, uint64_t size,
                   uint64_t lastWriteTime);
std::string_view ListedFolderOf(const FileListing& listing, size_t file);
std::string_view ListedNameOf(const FileListing& listing, size_t file);
std::string ListedPath(const FileListing& listing, size_t file);
// Makes path the file's path, reusing its storage.
void SetToListedPath(const FileListing& listing, size_t file, std::string& path);
// The same files, each path split after its last separator ('/' or '\\').
FileListing CompactListing(const std::vector<ListedFile>& files);

// Two names of one file (hard links) share an identity: device and inode, or volume and file index.
struct FileId {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileId& other) const {
    return volume == other.volume && index == other.index;
  }
};

// How the finder reaches file contents; the platform layer fills it in.
// How an open file will be read: a few bytes at its start (no readahead wanted), or through.
enum class ReadPattern { Probe, Through };

struct ContentAccess {
  void* context = nullptr;
  // Opens path for reading; null, with a reason, when it cannot.
  void* (*open)(void* context, const std::string& path, ReadPattern pattern,
                std::string* reason) = nullptr;
  // The open file's size and identity right now; false when they cannot be told.
  bool (*describe)(void* file, uint64_t* size, FileId* identity) = nullptr;
  // Reads up to size bytes at offset; the count read (0 at the end) or -1 on failure.
  int64_t (*readAt)(void* file, uint64_t offset, uint8_t* dst, size_t size) = nullptr;
  void (*close)(void* file) = nullptr;
};

struct FinderCounts {
  uint64_t filesSeen = 0;
  uint64_t filesOpened = 0;
  uint64_t bytesRead = 0;
};

// Progress goes out through report (may be null); cancel (may be null) stops the search at once.
struct FinderControl {
  const std::atomic<bool>* cancel = nullptr;
  void* context = nullptr;
  void (*report)(void* context, const FinderCounts& counts) = nullptr;
};

struct IncompleteCopy {
  std::string path;          // a file whose whole content is the beginning of ...
  std::string completePath;  // ... this larger one
};

struct UnreadableFile {
  std::string path;
  std::string reason;
};

struct DuplicateReport {
  // Each group's paths sorted byte-wise; groups sorted by their first path.
  std::vector<std::vector<std::string>> groups;
  // Sorted by path; the complete file is the largest one that begins with the copy's bytes.
  std::vector<IncompleteCopy> incompletes;
  std::vector<UnreadableFile> unreadable;  // sorted by path
  FinderCounts counts;
  bool cancelled = false;
  // Set when the search could not finish (memory ran out, or another fault): then it holds
  // nothing else, and the caller says so instead of a report.
  std::string failure;
  // The most first-block bytes the incomplete-copy search held at once: at most kHeadSize for
  // each file of its largest class, whatever their sizes.
  uint64_t headBytesHeld = 0;
};

// Bytes of every file compared at once before anything else is read.
constexpr size_t kProbeSize = 64;
// The first block, hashed to narrow the search for incomplete copies.
constexpr size_t kHeadSize = 4096;
// Files compared side by side at most at once; bigger groups are compared in batches.
constexpr size_t kMaxFilesOpen = 32;

// A file no longer than kHeadSize is read whole by its probe and, when its probe was seen before,
// held while the bytes so held stay within this, so that it is opened once.
constexpr size_t kHeldContentBudget = 32 << 20;

// Zero-byte files are ignored; names of one file count once (the first path in byte order).
// Every group and every incomplete copy has been confirmed byte for byte.
DuplicateReport FindDuplicates(const FileListing& files, const ContentAccess& access,
                               const FinderControl& control);
DuplicateReport FindDuplicates(const std::vector<ListedFile>& files, const ContentAccess& access,
                               const FinderControl& control);
