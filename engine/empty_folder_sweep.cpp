// Moving the empty subfolders of a tree to the recycle bin, the deepest first.
#include "engine/empty_folder_sweep.h"

#include <shlwapi.h>

#include <string>
#include <vector>

#include "engine/folder_walk.h"
#include "engine/progress_pane.h"
#include "engine/recycle_bin.h"
#include "engine/tree_walk.h"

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

// Runs once a folder's subfolders are swept, so a folder emptied by the sweeps below it goes too.
void SweepOneFolder(const WalkedFolder& folder, const AppContext& context) {
  // After a Stop this folder and every one above it keep their subfolders.
  if (!folder.listed || IsAbortRequested(context)) return;
  RecycleEmptyOnes(folder.subfolders, context);
}

}  // namespace

void SweepEmptyFolders(const char* dir, AppContext& context) {
  WalkRoot root;
  if (!PrepareWalkRoot(dir, root)) return;
  WalkTree(
      dir, root, WalkOrder::SubfoldersFirst, true, [&] { return IsAbortRequested(context); },
      [&](const WalkedFolder& folder) { SweepOneFolder(folder, context); });
}
