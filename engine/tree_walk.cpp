// Walking a whole folder tree through ForEachEntry: every folder once, before or after its
// subfolders, with the listing's name, link, inside-the-folder and skip rules.
#include "engine/tree_walk.h"

namespace {

// What the walk learnt of one folder's subfolders.
struct Subfolders {
  std::vector<std::string> paths;
  std::vector<std::string> overlongNames;
  bool listed = true;
};

Subfolders ListSubfolders(const char* dir, const WalkRoot& root, const StopTest& stopped) {
  Subfolders found;
  found.listed =
      ForEachEntry(dir, "*.*", ListedKinds::Folders, root, stopped, [&](const FolderEntry& entry) {
        if (entry.path[0] == '\0')
          found.overlongNames.emplace_back(entry.name);
        else
          found.paths.emplace_back(entry.path);
      });
  return found;
}

void WalkFolder(const char* dir, const WalkRoot& root, WalkOrder order, bool intoSubfolders,
                const StopTest& stopped, const FolderVisitor& visit) {
  Subfolders subfolders;
  if (intoSubfolders) subfolders = ListSubfolders(dir, root, stopped);
  WalkedFolder folder = {dir, subfolders.paths, subfolders.overlongNames, subfolders.listed};
  if (order == WalkOrder::FolderFirst) visit(folder);
  for (const std::string& subfolder : subfolders.paths) {
    if (stopped()) break;
    WalkFolder(subfolder.c_str(), root, order, intoSubfolders, stopped, visit);
  }
  if (order == WalkOrder::SubfoldersFirst) visit(folder);
}

}  // namespace

void WalkTree(const char* dir, const WalkRoot& root, WalkOrder order, bool intoSubfolders,
              const StopTest& stopped, const FolderVisitor& visit) {
  WalkFolder(dir, root, order, intoSubfolders, stopped, visit);
}
