// Listing a chosen folder on Windows through the one folder walk.
#include "listing_windows.h"

#include <windows.h>

#include "base/options.h"
#include "engine/file_time.h"
#include "engine/folder_walk.h"

namespace {

// Lists one folder; its subfolders go to pending.
void ListOneFolder(const std::string& dir, const WalkRoot& root, bool recursive,
                   const std::atomic<bool>* cancel, std::atomic<uint64_t>* listed,
                   std::vector<std::string>& pending, std::vector<ListedFile>& files,
                   std::vector<UnreadableFile>& unreadable) {
  auto stopped = [cancel] { return cancel != nullptr && cancel->load(); };
  bool listedFolder = ForEachEntry(
      dir.c_str(), "*.*", ListedKinds::Both, root, stopped, [&](const FolderEntry& entry) {
        if (entry.path[0] == '\0') {
          unreadable.push_back({dir + "\\" + entry.name, "path too long"});
          return;
        }
        if (IsFolderEntry(entry)) {
          if (recursive) pending.emplace_back(entry.path);
          return;
        }
        files.push_back({entry.path, entry.size, FileTimeCount(entry.lastWriteTime)});
        if (listed != nullptr) listed->fetch_add(1);
      });
  if (!listedFolder) unreadable.push_back({dir, "cannot list"});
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
  std::vector<std::string> pending = {walkRoot.path};
  while (!pending.empty() && !(cancel != nullptr && cancel->load())) {
    std::string next = pending.back();
    pending.pop_back();
    ListOneFolder(next, walkRoot, recursive, cancel, listed, pending, files, unreadable);
  }
}
