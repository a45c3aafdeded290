// What tells one file from another that later takes its name: so that the file moved is the file
// checked.
#pragma once

#include <windows.h>

#include <cstdint>

struct FileIdentity {
  bool known;  // false when the file could not be opened: it then matches nothing
  DWORD volume;
  uint64_t index;
  uint64_t size;
  uint64_t lastWriteTime;
  DWORD attributes;
};

// Opens path itself (a link is not followed) sharing everything, without write
// access, and reads its volume, file index, size, last-write time and attributes.
FileIdentity ReadFileIdentity(const char* path);

// The same read from a file already open; unknown for INVALID_HANDLE_VALUE.
FileIdentity IdentityOfOpenFile(HANDLE file);

// An open file's index on its volume, asked for alone (ntdll's file information query, which
// Windows 7 offers no other way); false when it cannot be told.
bool FileIndexOfOpenFile(HANDLE file, uint64_t* index = nullptr);

// True when both are known and every part agrees: the same file, unchanged.
bool IsSameUnchangedFile(const FileIdentity& before, const FileIdentity& now);

// Holds path open, as ReadFileIdentity opens it, while it is moved: the handle
// lets the move happen but keeps the name from being taken over meanwhile where
// the platform refuses to replace an open file. Closes it when it goes out of scope.
class HeldFile {
 public:
  explicit HeldFile(const char* path);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  FileIdentity identity() const;

 private:
  HANDLE handle_;
};
