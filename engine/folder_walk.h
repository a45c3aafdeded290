// The one folder listing that every walk of a tree goes through, with the rules that keep it in the
// tree.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "base/options.h"

// One entry of a listing, as ForEachEntry hands it over. Its name passed the
// name rules (entry_name_rules.h) and it is no link or junction.
struct FolderEntry {
  const char* name;  // the exact Shift-JIS form of the entry's real (UTF-16) name
  // dir joined with name, proven to lie inside the walk's root; "" when the two do
  // not fit one path buffer: such an entry may be counted but never acted on.
  const char* path;
  DWORD attributes;
  FILETIME lastWriteTime;  // UTC
  uint64_t size;
};

inline bool IsFolderEntry(const FolderEntry& entry) {
  return (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The folder a walk may never leave: its path as given, and where it really lies
// once every link and junction on the way is resolved ("\\?\" form).
struct WalkRoot {
  char path[kPathSize];
  char resolvedPath[2 * kPathSize];
};

// Fills root for folder; false when folder cannot be opened, or its path or
// resolved path does not fit or has no exact code-page form, or either passes
// through a folder the system keeps for itself (IsSystemFolderName): the
// recycle bin is never walked, not even when it is chosen.
bool PrepareWalkRoot(const char* folder, WalkRoot& root);

// Which entries a walk wants: only those are resolved and handed on.
enum class ListedKinds { Folders, Files, Both };

using StopTest = std::function<bool()>;
using EntryVisitor = std::function<void(const FolderEntry&)>;

// Lists dir (root's path or a path inside it) and calls visit once for each
// entry of the kinds asked for whose long name matches pattern ("*.*" for every
// entry, "*.ext" for one extension exactly; short names never match), in the
// platform's order. Entries passed over without a word: "." and "..", names
// with no exact code-page form or that could name another entry (see
// IsUsableEntryName), the system's own folders (IsSystemFolderName), links and
// junctions to files or folders, entries whose joined path lies outside root,
// and entries whose real location is not dir's real location and their own
// name (a link the listing does not show as one, even one that leads to
// something else inside root).
// stopped is tested before each entry, the first one included; once true the
// listing ends. Returns false when dir cannot be listed. The listing is closed
// on return.
bool ForEachEntry(const char* dir, const char* pattern, ListedKinds kinds, const WalkRoot& root,
                  const StopTest& stopped, const EntryVisitor& visit);
