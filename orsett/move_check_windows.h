// Before a group's copies go to the bin: the file the group keeps and each copy, held open
// without write sharing, proven to be the files the scan compared, still reached inside the
// chosen folder, and still holding the bytes that made them a group.
#pragma once

#include <windows.h>

#include <string>

#include "engine/file_identity.h"

// The chosen folder as given and where it really lies once every link on the way is resolved.
struct MoveRoot {
  std::string folder;
  std::wstring resolved;
};

// False when folder cannot be opened or its real location not told.
bool PrepareMoveRoot(const char* folder, MoveRoot& root);

// One file held open from its check to its move, so that nobody writes it meanwhile.
class VerifiedFile {
 public:
  // Opens path itself, never a link's target in its place, shared for reading only, and for
  // deleting too when it is to be moved.
  VerifiedFile(const std::string& path, bool toBeMoved);
  ~VerifiedFile();
  VerifiedFile(const VerifiedFile&) = delete;
  VerifiedFile& operator=(const VerifiedFile&) = delete;

  // True when it is a plain file, neither link nor reparse point, the very file listed and
  // unchanged (IsSameUnchangedFile), whose real location is the root's real location followed
  // by path's own part below the root.
  bool IsAsListed(const FileIdentity& listed, const MoveRoot& root) const;
  HANDLE handle() const { return handle_; }
  uint64_t size() const { return identity_.size; }

 private:
  std::string path_;
  HANDLE handle_;
  FileIdentity identity_;
};

// True when copy holds kept's bytes: all of them and no more, or for an incomplete copy its
// first ones, shorter than kept.
bool HoldsKeptBytes(const VerifiedFile& kept, const VerifiedFile& copy, bool incomplete);

// The same for a copy with other metadata: copy holds kept's media tags (HoldsSameMedia).
bool HoldsKeptMedia(const VerifiedFile& kept, const VerifiedFile& copy, bool incomplete);
