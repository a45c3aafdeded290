// Listing the regular files of a folder on Linux: links are never followed, other kinds skipped.
// The files are read through the file layer (file_layer/posix_file_system.h).
#pragma once

#include <string>
#include <vector>

#include "duplicate_finder.h"

// Appends folder's regular files (and, when recursive, those of its subfolders) to files, each
// folder's path held once and its files' names after it; folders that cannot be listed go to
// unreadable. A symbolic link is neither followed nor listed, and a folder on another file system
// (a mount point, as a junction is on Windows) is not entered. False when folder itself is no
// folder that can be listed.
bool ListPosixFolder(const std::string& folder, bool recursive, FileListing& files,
                     std::vector<UnreadableFile>& unreadable);
