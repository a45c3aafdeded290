// Moving the empty subfolders of a tree to the recycle bin, the deepest first.
#include "engine/empty_folder_sweep.h"

#include <shlwapi.h>

#include <string>
#include <vector>

#include "engine/folder_walk.h"
#include "engine/progress_pane.h"
#include "engine/recycle_bin.h"

namespace {

// Emptiness is tested only now, so a folder emptied by the sweeps below it goes
// too; and again right before the move, after the pane was written, so that a
// folder a writer has just filled stays.
void RecycleEmptyOnes(const std::vector<std::string>& pendingDeletes, const AppContext& context) {
  for (const std::string& folder : pendingDeletes) {
    if (!PathIsDirectoryEmptyA(folder.c_str())) continue;
    ShowInProgressPane(context, folder.c_str());
    if (!PathIsDirectoryEmptyA(folder.c_str())) continue;
    RecyclePath(folder.c_str(), context.mainWindow);
  }
}

void SweepTree(const char* dir, const WalkRoot& root, AppContext& context) {
  std::vector<std::string> pendingDeletes;
  bool listed = ForEachEntry(
      dir, "*.*", ListedKinds::Folders, root, [&] { return IsAbortRequested(context); },
      [&](const FolderEntry& entry) {
        if (entry.path[0] == '\0') return;
        SweepTree(entry.path, root, context);
        pendingDeletes.emplace_back(entry.path);
      });
  // After a Stop this folder and every one above it keep their subfolders.
  if (!listed || IsAbortRequested(context)) return;
  RecycleEmptyOnes(pendingDeletes, context);
}

}  // namespace

void SweepEmptyFolders(const char* dir, AppContext& context) {
  WalkRoot root;
  if (PrepareWalkRoot(dir, root)) SweepTree(dir, root, context);
}
