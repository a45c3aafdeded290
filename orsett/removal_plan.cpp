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
  auto file = listed.find(path);
  if (file != listed.end()) {
    member.size = file->second->size;
    member.lastWriteTime = file->second->lastWriteTime;
  }
  return member;
}

// True when candidate is a better file to keep than best under the rule (members in path order).
bool KeepsBetter(const PlanMember& candidate, const PlanMember& best, KeepRule rule) {
  switch (rule) {
    case KeepRule::Newest: return candidate.lastWriteTime > best.lastWriteTime;
    case KeepRule::ShortestPath: return candidate.path.size() < best.path.size();
    default: return candidate.lastWriteTime < best.lastWriteTime;
  }
}

size_t KeptIndex(const PlanGroup& group, KeepRule rule, const std::string& keepFolder,
                 InsideTest inside) {
  if (rule == KeepRule::InsideFolder) {
    for (size_t i = 0; i < group.members.size(); i++) {
      const PlanMember& member = group.members[i];
      if (!member.incomplete && inside != nullptr &&
          inside(member.path.c_str(), keepFolder.c_str()))
        return i;
    }
    rule = KeepRule::Oldest;
  }
  size_t kept = 0;
  for (size_t i = 1; i < group.members.size(); i++) {
    if (!group.members[i].incomplete && KeepsBetter(group.members[i], group.members[kept], rule))
      kept = i;
  }
  return kept;
}

}  // namespace

std::vector<PlanGroup> BuildRemovalPlan(const DuplicateReport& report,
                                        const std::vector<ListedFile>& files) {
  std::map<std::string, const ListedFile*> listed;
  for (const ListedFile& file : files) listed[file.path] = &file;
  std::set<std::string> copies;
  for (const IncompleteCopy& copy : report.incompletes) copies.insert(copy.path);

  std::vector<PlanGroup> plan;
  std::map<std::string, size_t> groupOfComplete;
  for (const std::vector<std::string>& paths : report.groups) {
    if (copies.count(paths[0]) != 0) continue;  // its files join their complete file's group
    PlanGroup group;
    for (const std::string& path : paths) {
      group.members.push_back(MemberOf(path, false, listed));
      groupOfComplete[path] = plan.size();
    }
    plan.push_back(group);
  }
  for (const IncompleteCopy& copy : report.incompletes) {
    auto found = groupOfComplete.find(copy.completePath);
    size_t index = found != groupOfComplete.end() ? found->second : plan.size();
    if (index == plan.size()) {
      plan.push_back({{MemberOf(copy.completePath, false, listed)}});
      groupOfComplete[copy.completePath] = index;
    }
    plan[index].members.push_back(MemberOf(copy.path, true, listed));
  }
  return plan;
}

void ApplyKeepRule(std::vector<PlanGroup>& plan, KeepRule rule, const std::string& keepFolder,
                   InsideTest inside) {
  for (PlanGroup& group : plan) {
    size_t kept = KeptIndex(group, rule, keepFolder, inside);
    for (size_t i = 0; i < group.members.size(); i++) group.members[i].checked = i != kept;
  }
}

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
