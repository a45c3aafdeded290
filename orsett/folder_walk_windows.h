// Listing a chosen folder on Windows through the one folder walk, and reading its files for the
// finder.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "duplicate_finder.h"
#include "engine/file_identity.h"

// Appends the files under root (a full Shift-JIS path; with recursive, its subfolders' too)
// as the walk hands them: exact names only, no links or junctions, nothing outside root.
// lastWriteTime is the FILETIME count. An entry whose path does not fit and a folder that
// cannot be listed go to unreadable. listed (may be null) counts the files as they come.
void ListWindowsFolder(const char* root, bool recursive, const std::atomic<bool>* cancel,
                       std::atomic<uint64_t>* listed, std::vector<ListedFile>& files,
                       std::vector<UnreadableFile>& unreadable);

// Each file as the finder found it when it first opened it to compare its bytes, by path: what a
// move later checks the file still is. A file whose identity changed between two opens is
// recorded as unknown, which matches nothing.
using OpenedIdentities = std::map<std::string, FileIdentity>;

// What the finder's reads on Windows keep while a scan lasts.
struct WindowsReading {
  OpenedIdentities* opened = nullptr;  // may be null
  // The volume's serial number, asked for once: the walk follows no link, so every file listed
  // lies on the chosen folder's volume (a file found elsewhere later only fails its move check).
  bool volumeKnown = false;
  DWORD volume = 0;
};

// Opens with every kind of sharing and no write access, never through a reparse point; records
// each file opened in reading.opened. reading must outlast the access.
ContentAccess WindowsContentAccess(WindowsReading& reading);
