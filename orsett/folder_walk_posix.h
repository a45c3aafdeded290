// Listing the regular files of a folder on Linux: links are never followed, other kinds skipped.
#pragma once

#include <string>
#include <vector>

#include "duplicate_finder.h"

// Appends folder's regular files (and, when recursive, those of its subfolders) to files, each
// folder's path held once and its files' names after it; folders that cannot be listed go to
// unreadable. A symbolic link is neither followed nor listed. False when folder itself is no folder
// that can be listed.
bool ListPosixFolder(const std::string& folder, bool recursive, FileListing& files,
                     std::vector<UnreadableFile>& unreadable);

// What one scan's reading keeps open: the folder it last opened a file from.
struct PosixReading {
  std::string folder;  // with its closing '/'
  int folderFd = -1;
  PosixReading() = default;
  PosixReading(const PosixReading&) = delete;
  PosixReading& operator=(const PosixReading&) = delete;
  ~PosixReading();
};

// Reads through descriptors: no link followed, nothing but regular files, pread at offsets.
// reading lives as long as the scan and no longer, so that a folder made again at the same path
// by then is looked up anew.
ContentAccess PosixContentAccess(PosixReading& reading);
