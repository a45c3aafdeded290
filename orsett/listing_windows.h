// Listing a chosen folder on Windows through the one tree walk; its files are read through
// recording_files_windows.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "duplicate_finder.h"

// Appends the files under root (a full Shift-JIS path; with recursive, its subfolders' too)
// as the walk hands them: exact names only, no links or junctions, nothing outside root.
// lastWriteTime is the FILETIME count. An entry whose path does not fit and a folder that
// cannot be listed go to unreadable. listed (may be null) counts the files as they come.
void ListWindowsFolder(const char* root, bool recursive, const std::atomic<bool>* cancel,
                       std::atomic<uint64_t>* listed, std::vector<ListedFile>& files,
                       std::vector<UnreadableFile>& unreadable);
