// The file layer on Windows: wide names in the form Windows opens whatever their length, handles
// that deny writers where a check must not see half a file, offset reads, listings that name no
// link, junction or 8.3 short name, outputs made with CREATE_NEW and renamed without replacing.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

#include "file_layer/file_system.h"

class WindowsFileSystem : public FileSystem {
 public:
  // oneVolume: every file opened lies on one volume (a walk that follows no link stays on the
  // chosen folder's), so its serial number is asked for once: under Wine each ask costs about a
  // millisecond.
  explicit WindowsFileSystem(bool oneVolume = false) : oneVolume_(oneVolume) {}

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

  // The serial number of the volume handle lies on, asked for once when oneVolume.
  bool VolumeOf(HANDLE handle, DWORD* volume);

 private:
  bool oneVolume_;
  std::atomic<bool> volumeKnown_{false};
  std::atomic<DWORD> volume_{0};
};

// The one rule of every walk for an entry with these attributes and reparse tag: a link or
// junction (a name surrogate, or no tag, as Wine shows a Linux link) is never followed; a reparse
// point of another kind (cloud-synced, deduplicated) is the user's own file or folder.
bool IsLinkReparsePoint(unsigned long attributes, unsigned long tag);

// The form of a full path that Windows opens whatever its length (\\?\ past MAX_PATH).
std::wstring OpenablePath(const std::wstring& path);

// An open file's index on its volume, asked for alone (ntdll's file information query, which
// Windows 7 offers no other way); false when it cannot be told.
bool FileIndexOfHandle(HANDLE file, uint64_t* index);
