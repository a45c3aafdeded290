// The recycle bin that Wine keeps as the desktop trash ($XDG_DATA_HOME/Trash): whether it can
// take a path, and what a move it could not finish left in it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct DesktopTrash {
  bool present = false;  // false where the bin is the system's own (Windows)
  bool dataHomeExists = false;
  std::wstring folder;  // ...\Trash, as a Windows path; it may not exist yet
};

// Under Wine, the trash a move goes to; elsewhere present stays false.
DesktopTrash FindDesktopTrash();

// Bytes a move of path into a bin on another file system copies: a file's size, a folder's
// files added up (links not followed).
uint64_t BytesToMove(const std::wstring& path);

// True when the trash exists (or can be made) and its file system has room for bytes, the
// restore record and the folder entries. Wine copies into the trash when it lies on another
// file system, and when that fills it destroys the file instead.
bool DesktopTrashHasRoom(const DesktopTrash& trash, uint64_t bytes);

// Names in the trash's files folder that a move of path could have taken.
std::vector<std::wstring> TrashedFileNames(const DesktopTrash& trash, const std::wstring& path);

// After a move of path that failed, with path still in place: removes what that move left in
// the trash, which is an entry named after path that was not there before, has no restore
// record, and holds path's first bytes (or, for a folder, nothing).
void RemoveFragmentOfFailedMove(const DesktopTrash& trash, const std::vector<std::wstring>& before,
                                const std::wstring& path);
