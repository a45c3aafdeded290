// What the window offers for removal: the groups with their check marks, the keep rule, and the
// one rule the move button enforces, that every group keeps at least one complete file.
#pragma once

#include <string>
#include <vector>

#include "duplicate_finder.h"
#include "media_groups.h"

struct PlanMember {
  std::string path;
  uint64_t size = 0;
  uint64_t lastWriteTime = 0;
  bool incomplete = false;  // an interrupted copy of the group's complete files
  bool checked = false;     // to go to the recycle bin
  // Of a media group: which content the file has (members of one exact group share it, and
  // every complete file of an exact group has 0), and what its metadata holds.
  size_t content = 0;
  bool mediaCopy = false;  // an incomplete copy by its media tags, not its bytes
  bool keyframeIndex = false;
  uint32_t metadataEntries = 0;
};

// The complete files first, in path order (of a media group: each content's files together),
// then their incomplete copies.
struct PlanGroup {
  std::vector<PlanMember> members;
  bool media = false;  // the same recording with other metadata
};

// Whether a member holds the kept member's content byte for byte (or, incomplete, its first
// bytes); otherwise its media tags are what must agree.
bool SameBytesAsKept(const PlanMember& member, const PlanMember& kept);

enum class KeepRule { Oldest = 0, Newest = 1, ShortestPath = 2, InsideFolder = 3 };

// One group per exact group, and per complete file that only has incomplete copies; a copy
// joins the group of its complete file (and copies that are duplicates of each other go there
// together). Sizes and times come from the listing. With media, one group per media group, an
// exact group whose first path stands in one joining it; media copies join as the others do.
std::vector<PlanGroup> BuildRemovalPlan(const DuplicateReport& report,
                                        const std::vector<ListedFile>& files,
                                        const MediaFindings* media = nullptr);

using InsideTest = bool (*)(const char* path, const char* folder);

// Checks every member but the one complete file the rule keeps; incomplete copies are checked.
// InsideFolder keeps the first complete file that inside(path, keepFolder) accepts, and the
// oldest when none lies there. Ties go to the first path. In a media group the default rule
// (Oldest) keeps the copy a player can seek in: a keyframe index, the most metadata, the newest.
void ApplyKeepRule(std::vector<PlanGroup>& plan, KeepRule rule, const std::string& keepFolder,
                   InsideTest inside);

// The index of the first group whose complete files are all checked, or -1 when none is.
int FirstGroupKeepingNothing(const std::vector<PlanGroup>& plan);

size_t CountChecked(const std::vector<PlanGroup>& plan);
