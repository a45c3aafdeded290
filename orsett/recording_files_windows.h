// Reading the finder's files on Windows through the file layer, by their Shift-JIS paths, with each
// file recorded as it was compared, for the move check.
#pragma once

#include <map>
#include <string>

#include "engine/file_identity.h"
#include "file_layer/windows_file_system.h"

// Each file as the finder found it when it first opened it to compare its bytes, by path: what a
// move later checks the file still is. A file whose identity changed between two opens is
// recorded as unknown, which matches nothing.
using OpenedIdentities = std::map<std::string, FileIdentity>;

// The file layer for one scan: paths in the ANSI code page as the walk hands them, every file on
// the chosen folder's volume (the walk follows no link), each open recorded in opened (may be
// null), which must outlast it. Opens with every kind of sharing and never through a reparse
// point, as the finder asks.
class RecordingFiles : public FileSystem {
 public:
  explicit RecordingFiles(OpenedIdentities* opened) : platform_(true), opened_(opened) {}

  std::unique_ptr<OpenedFile> Open(const std::string& path, const OpenRules& rules,
                                   OpenError* error) override;
  bool IsFolder(const std::string& path) override;
  bool ListFolder(const std::string& folder, std::vector<ListedEntry>* entries,
                  std::string* message) override;
  char Separator() const override { return '\\'; }
  bool Exists(const std::string& path) override;
  bool FreeSpace(const std::string& folder, uint64_t* bytes) override;
  std::unique_ptr<NewFile> Create(const std::string& path, CreateError* error) override;
  bool Remove(const std::string& path) override;
  bool RenameWithoutReplacing(const std::string& from, const std::string& to,
                              std::string* message) override;

 private:
  WindowsFileSystem platform_;
  OpenedIdentities* opened_;
};
