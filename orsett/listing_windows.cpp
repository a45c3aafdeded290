// Listing a chosen folder on Windows through the one tree walk.
#include "listing_windows.h"

#include <windows.h>

#include "base/options.h"
#include "engine/file_time.h"
#include "engine/folder_walk.h"
#include "engine/tree_walk.h"

namespace {

// The files of one folder the tree walk hands over. Without subfolders it lists the subfolders too,
// so that one whose path does not fit is reported all the same.
void ListOwnFiles(const WalkedFolder& folder, const WalkRoot& root, bool recursive,
                  const StopTest& stopped, std::atomic<uint64_t>* listed,
                  std::vector<ListedFile>& files, std::vector<UnreadableFile>& unreadable) {
  std::string dir = folder.path;
  for (const std::string& name : folder.overlongSubfolders)
    unreadable.push_back({dir + "\\" + name, "path too long"});
  bool listedFolder =
      ForEachEntry(folder.path, "*.*", recursive ? ListedKinds::Files : ListedKinds::Both, root,
                   stopped, [&](const FolderEntry& entry) {
                     if (entry.path[0] == '\0') {
                       unreadable.push_back({dir + "\\" + entry.name, "path too long"});
                       return;
                     }
                     if (IsFolderEntry(entry)) return;
                     files.push_back({entry.path, entry.size, FileTimeCount(entry.lastWriteTime)});
                     if (listed != nullptr) listed->fetch_add(1);
                   });
  if (!listedFolder || !folder.listed) unreadable.push_back({dir, "cannot list"});
}

}  // namespace

void ListWindowsFolder(const char* root, bool recursive, const std::atomic<bool>* cancel,
                       std::atomic<uint64_t>* listed, std::vector<ListedFile>& files,
                       std::vector<UnreadableFile>& unreadable) {
  WalkRoot walkRoot;
  if (!PrepareWalkRoot(root, walkRoot)) {
    unreadable.push_back({root, "cannot list"});
    return;
  }
  StopTest stopped = [cancel] { return cancel != nullptr && cancel->load(); };
  WalkTree(walkRoot.path, walkRoot, WalkOrder::FolderFirst, recursive, stopped,
           [&](const WalkedFolder& folder) {
             ListOwnFiles(folder, walkRoot, recursive, stopped, listed, files, unreadable);
           });
}
