// Moving the empty subfolders of a tree to the recycle bin, the deepest first.
#include "engine/empty_folder_sweep.h"

#include <shlwapi.h>

#include <string>
#include <vector>

#include "engine/folder_entries.h"
#include "engine/recycle_bin.h"

namespace {

// Emptiness is tested only now, so a folder emptied by the sweeps below it goes too.
void RecycleEmptyOnes(const std::vector<std::string>& pendingDeletes, const AppContext& context) {
  for (const std::string& folder : pendingDeletes) {
    if (!PathIsDirectoryEmptyA(folder.c_str())) continue;
    ShowInProgressPane(context, folder.c_str());
    RecyclePath(folder.c_str(), context.mainWindow);
  }
}

}  // namespace

void SweepEmptyFolders(const char* dir, AppContext& context) {
  char pattern[kPathSize];
  if (!JoinPath(pattern, dir, "*.*")) return;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA(pattern, &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> pendingDeletes;
  do {
    if (IsAbortRequested(context)) break;
    if (!IsSubfolderToEnter(entry)) continue;
    char subfolder[kPathSize];
    if (!JoinPath(subfolder, dir, entry.cFileName)) continue;
    SweepEmptyFolders(subfolder, context);
    pendingDeletes.emplace_back(subfolder);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  // After a Stop this folder and every one above it keep their subfolders.
  if (IsAbortRequested(context)) return;
  RecycleEmptyOnes(pendingDeletes, context);
}
