// What the window offers for removal: the groups, the keep rule, and the rule of the move button.
#include "removal_plan.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

PlanMember MemberOf(const std::string& path, bool incomplete,
                    const std::map<std::string, const ListedFile*>& listed) {
  PlanMember member;
  member.path = path;
  member.incomplete = incomplete;
  // A path that was not listed still becomes a member, with its size and time left as PlanMember
  // sets them.
  auto file = listed.find(path);
  if (file != listed.end()) {
    member.size = file->second->size;
    member.lastWriteTime = file->second->lastWriteTime;
  }
  return member;
}

// True when candidate is a better file to keep than best under the rule (members in path order).
bool KeepsBetter(const PlanMember& candidate, const PlanMember& best, KeepRule rule) {
  // The comparisons are strict, so a tie keeps the earlier member: of two files with the same
  // time, the first in the group stays.
  switch (rule) {
    case KeepRule::Newest: return candidate.lastWriteTime > best.lastWriteTime;
    case KeepRule::ShortestPath: return candidate.path.size() < best.path.size();
    default: return candidate.lastWriteTime < best.lastWriteTime;
  }
}

MediaMember SeekKeyOf(const PlanMember& member) {
  return {member.path, member.keyframeIndex, member.metadataEntries, member.lastWriteTime};
}

size_t SeekableIndex(const PlanGroup& group) {
  // SIZE_MAX marks that no complete member has been met yet; if none turns up, index 0 is returned
  // so that the caller still gets a valid position.
  size_t kept = SIZE_MAX;
  for (size_t i = 0; i < group.members.size(); i++) {
    if (group.members[i].incomplete) continue;
    if (kept == SIZE_MAX ||
        SeeksBetter(SeekKeyOf(group.members[i]), SeekKeyOf(group.members[kept])))
      kept = i;
  }
  return kept == SIZE_MAX ? 0 : kept;
}

size_t KeptIndex(const PlanGroup& group, KeepRule rule, const std::string& keepFolder,
                 InsideTest inside) {
  if (group.media && rule == KeepRule::Oldest) return SeekableIndex(group);
  if (rule == KeepRule::InsideFolder) {
    // The first complete member inside the folder wins, whatever its time. When none is inside, or
    // there is no test to ask, the choice falls to the oldest.
    for (size_t i = 0; i < group.members.size(); i++) {
      const PlanMember& member = group.members[i];
      if (!member.incomplete && inside != nullptr &&
          inside(member.path.c_str(), keepFolder.c_str()))
        return i;
    }
    rule = KeepRule::Oldest;
  }
  // Member 0 is taken without testing incomplete, which relies on BuildRemovalPlan putting a
  // complete file first in every group.
  size_t kept = 0;
  for (size_t i = 1; i < group.members.size(); i++) {
    if (!group.members[i].incomplete && KeepsBetter(group.members[i], group.members[kept], rule))
      kept = i;
  }
  return kept;
}

}  // namespace

namespace {

using Listed = std::map<std::string, const ListedFile*>;
using ExactGroups = std::map<std::string, const std::vector<std::string>*>;  // by first path

// A media group's members, each content with the rest of its exact group after it.
PlanGroup MediaPlanGroup(const MediaGroup& found, const ExactGroups& exactGroupOf,
                         const Listed& listed) {
  PlanGroup group;
  group.media = true;
  // Members with the same bytes share a content number. If A has an exact duplicate A2 and B
  // differs only in metadata, A and A2 get 0 and B gets 1.
  for (size_t content = 0; content < found.members.size(); content++) {
    const MediaMember& member = found.members[content];
    auto exact = exactGroupOf.find(member.path);
    std::vector<std::string> paths = {member.path};
    // The exact group already contains member.path, so its list replaces the single path instead
    // of being added to it. The lookup succeeds only for the first path of an exact group.
    if (exact != exactGroupOf.end()) paths = *exact->second;
    for (const std::string& path : paths) {
      PlanMember planned = MemberOf(path, false, listed);
      planned.content = content;
      planned.keyframeIndex = member.keyframeIndex;
      planned.metadataEntries = member.metadataEntries;
      group.members.push_back(planned);
    }
  }
  return group;
}

void AddCopy(std::vector<PlanGroup>& plan, std::map<std::string, size_t>& groupOfComplete,
             const IncompleteCopy& copy, bool media, const Listed& listed) {
  auto found = groupOfComplete.find(copy.completePath);
  // plan.size() means that the complete file has no group yet and is also the index the new one
  // will get. Recording it lets a second copy of the same file join that group.
  size_t index = found != groupOfComplete.end() ? found->second : plan.size();
  if (index == plan.size()) {
    plan.push_back({{MemberOf(copy.completePath, false, listed)}});
    groupOfComplete[copy.completePath] = index;
  }
  PlanMember member = MemberOf(copy.path, true, listed);
  member.mediaCopy = media;
  plan[index].members.push_back(member);
}

}  // namespace

// Content numbers start again at 0 in each media group, so both members must come from the same
// group.
bool SameBytesAsKept(const PlanMember& member, const PlanMember& kept) {
  return !member.mediaCopy && member.content == kept.content;
}

// Groups are built before copies are added, because AddCopy finds a copy's place through
// groupOfComplete. A null media leaves only the exact groups and their incomplete copies. No group
// in the report may be empty, as its first path is read untested.
std::vector<PlanGroup> BuildRemovalPlan(const DuplicateReport& report,
                                        const std::vector<ListedFile>& files,
                                        const MediaFindings* media) {
  Listed listed;
  for (const ListedFile& file : files) listed[file.path] = &file;
  std::set<std::string> copies;
  for (const IncompleteCopy& copy : report.incompletes) copies.insert(copy.path);
  std::set<std::string> inMediaGroups;
  if (media != nullptr) {
    for (const IncompleteCopy& copy : media->incompletes) copies.insert(copy.path);
    for (const MediaGroup& group : media->groups) {
      for (const MediaMember& member : group.members) inMediaGroups.insert(member.path);
    }
  }

  std::vector<PlanGroup> plan;
  std::map<std::string, size_t> groupOfComplete;
  ExactGroups exactGroupOf;
  for (const std::vector<std::string>& paths : report.groups) {
    // Recorded before the skip below, since MediaPlanGroup needs the exact groups that get no
    // group of their own here.
    exactGroupOf[paths[0]] = &paths;
    // Its files join their complete file's group, or the media group its first path is in.
    if (copies.count(paths[0]) != 0 || inMediaGroups.count(paths[0]) != 0) continue;
    PlanGroup group;
    for (const std::string& path : paths) {
      group.members.push_back(MemberOf(path, false, listed));
      // The group is pushed only after this loop, so plan.size() is still the index it will have.
      groupOfComplete[path] = plan.size();
    }
    plan.push_back(group);
  }
  if (media != nullptr) {
    for (const MediaGroup& found : media->groups) {
      if (copies.count(found.members[0].path) != 0) continue;
      PlanGroup group = MediaPlanGroup(found, exactGroupOf, listed);
      for (const PlanMember& member : group.members) groupOfComplete[member.path] = plan.size();
      plan.push_back(group);
    }
  }
  // Exact copies come before media copies, so within a group the members flagged mediaCopy stand
  // last.
  for (const IncompleteCopy& copy : report.incompletes)
    AddCopy(plan, groupOfComplete, copy, false, listed);
  if (media != nullptr) {
    for (const IncompleteCopy& copy : media->incompletes)
      AddCopy(plan, groupOfComplete, copy, true, listed);
  }
  return plan;
}

// Every check mark is overwritten, including those set by hand, and exactly one member of each
// non-empty group is left unchecked.
void ApplyKeepRule(std::vector<PlanGroup>& plan, KeepRule rule, const std::string& keepFolder,
                   InsideTest inside) {
  for (PlanGroup& group : plan) {
    size_t kept = KeptIndex(group, rule, keepFolder, inside);
    for (size_t i = 0; i < group.members.size(); i++) group.members[i].checked = i != kept;
  }
}

// An unchecked incomplete copy does not count as keeping something: a group with its complete file
// checked and only the copy unchecked is reported. The result is an index from zero, or -1 when
// every group keeps a complete file.
int FirstGroupKeepingNothing(const std::vector<PlanGroup>& plan) {
  for (size_t g = 0; g < plan.size(); g++) {
    bool keepsOne = false;
    for (const PlanMember& member : plan[g].members)
      keepsOne |= !member.incomplete && !member.checked;
    if (!keepsOne) return static_cast<int>(g);
  }
  return -1;
}

size_t CountChecked(const std::vector<PlanGroup>& plan) {
  size_t count = 0;
  for (const PlanGroup& group : plan) {
    for (const PlanMember& member : group.members) count += member.checked ? 1 : 0;
  }
  return count;
}
