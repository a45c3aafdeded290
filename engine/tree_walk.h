// Walking a whole folder tree through ForEachEntry: every folder once, before or after its
// subfolders, with the listing's name, link, inside-the-folder and skip rules.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/folder_walk.h"

// When a folder reaches the visitor: before the walk enters its subfolders, or once it has
// walked all of them (a folder's own work then comes after everything below it).
enum class WalkOrder { FolderFirst, SubfoldersFirst };

// One folder of the tree as the walk hands it over.
struct WalkedFolder {
  const char* path;  // the folder the walk started on, or a folder ForEachEntry handed over
  // The subfolders the walk enters (FolderFirst) or entered (SubfoldersFirst), in the
  // platform's order: each passed ForEachEntry's rules. Empty when the walk stays in one folder.
  const std::vector<std::string>& subfolders;
  // Names of subfolders whose path does not fit one path buffer: never entered.
  const std::vector<std::string>& overlongSubfolders;
  // False when the walk tried to list the folder's subfolders and could not.
  bool listed;
};

using FolderVisitor = std::function<void(const WalkedFolder&)>;

// Walks dir (root's path or a path inside it): with intoSubfolders every folder below it too,
// depth first, each folder listed once. SubfoldersFirst walks each subfolder as the listing names
// it, so the listings nest: while a subfolder is walked, the listing of every folder above it
// stays open, and a subfolder counts as entered once its walk is done. FolderFirst lists a
// folder's subfolders before it visits the folder, then walks them. stopped is tested before each
// entry (ForEachEntry) and before each subfolder is entered; once true no further folder is
// entered. A folder already entered is still handed to visit in SubfoldersFirst order, so that
// its visitor decides what a Stop leaves undone. dir itself is visited even when it cannot be
// listed.
void WalkTree(const char* dir, const WalkRoot& root, WalkOrder order, bool intoSubfolders,
              const StopTest& stopped, const FolderVisitor& visit);
