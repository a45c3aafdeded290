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
                const StopTest& stopped, const FolderVisitor& visit);

// Subfolders first: each subfolder is walked as the listing names it, while the listing of every
// folder above it stays open, and counts as entered once its walk is done.
void WalkSubfoldersFirst(const char* dir, const WalkRoot& root, bool intoSubfolders,
                         const StopTest& stopped, const FolderVisitor& visit) {
  Subfolders entered;
  if (intoSubfolders) {
    entered.listed = ForEachEntry(
        dir, "*.*", ListedKinds::Folders, root, stopped, [&](const FolderEntry& entry) {
          if (entry.path[0] == '\0') {
            entered.overlongNames.emplace_back(entry.name);
            return;
          }
          WalkFolder(entry.path, root, WalkOrder::SubfoldersFirst, intoSubfolders, stopped, visit);
          entered.paths.emplace_back(entry.path);
        });
  }
  visit({dir, entered.paths, entered.overlongNames, entered.listed});
}

// Folder first: the folder's subfolders are listed, the folder is visited, then each is walked.
void WalkFolderFirst(const char* dir, const WalkRoot& root, bool intoSubfolders,
                     const StopTest& stopped, const FolderVisitor& visit) {
  Subfolders subfolders;
  if (intoSubfolders) subfolders = ListSubfolders(dir, root, stopped);
  visit({dir, subfolders.paths, subfolders.overlongNames, subfolders.listed});
  for (const std::string& subfolder : subfolders.paths) {
    if (stopped()) break;
    WalkFolder(subfolder.c_str(), root, WalkOrder::FolderFirst, intoSubfolders, stopped, visit);
  }
}

void WalkFolder(const char* dir, const WalkRoot& root, WalkOrder order, bool intoSubfolders,
                const StopTest& stopped, const FolderVisitor& visit) {
  if (order == WalkOrder::SubfoldersFirst)
    WalkSubfoldersFirst(dir, root, intoSubfolders, stopped, visit);
  else
    WalkFolderFirst(dir, root, intoSubfolders, stopped, visit);
}

}  // namespace

void WalkTree(const char* dir, const WalkRoot& root, WalkOrder order, bool intoSubfolders,
              const StopTest& stopped, const FolderVisitor& visit) {
  WalkFolder(dir, root, order, intoSubfolders, stopped, visit);
}
