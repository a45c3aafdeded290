// Walking named folders for the files to check, without any platform call.
#include "tarvic_walk.h"

#include <algorithm>

#include "base/file_names.h"

namespace {

// A name from a listing that could make a path leave its folder is never joined.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Every .flv file and unreadable folder under root; an explicit stack, so depth costs no recursion.
void WalkFolder(const std::string& root, const FileAccess& access,
                std::vector<CheckTarget>* found) {
  std::vector<std::string> pending = {root};
  std::vector<ListedEntry> entries;
  while (!pending.empty()) {
    std::string folder = pending.back();
    pending.pop_back();
    entries.clear();
    std::string message;
    if (!access.listFolder(access.context, folder, &entries, &message)) {
      found->push_back({folder, message});
      continue;
    }
    for (const ListedEntry& entry : entries) {
      if (!IsPlainName(entry.name)) continue;
      if (entry.kind == EntryKind::kFolder) {
        pending.push_back(JoinPath(folder, entry.name, access.separator));
      } else if (entry.kind == EntryKind::kFile && HasFlvExtension(entry.name)) {
        found->push_back({JoinPath(folder, entry.name, access.separator), std::string(), true});
      }
    }
  }
}

}  // namespace

std::vector<CheckTarget> CollectTargets(const std::vector<std::string>& arguments, bool recursive,
                                        const FileAccess& access) {
  std::vector<CheckTarget> targets;
  for (const std::string& argument : arguments) {
    if (!recursive || access.isFolder == nullptr || !access.isFolder(access.context, argument)) {
      targets.push_back({argument, std::string()});
      continue;
    }
    std::vector<CheckTarget> found;
    WalkFolder(argument, access, &found);
    std::sort(found.begin(), found.end(),
              [](const CheckTarget& a, const CheckTarget& b) { return a.path < b.path; });
    targets.insert(targets.end(), found.begin(), found.end());
  }
  return targets;
}
