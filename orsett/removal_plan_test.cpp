// The groups the window shows, the keep rules, and the refusal of a group that keeps nothing.
#include "removal_plan.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The three 10-byte files carry the times 300, 100 and 200, so Newest, Oldest and the folder rule
// each keep a different one. C:\b\x.flv is both the oldest and the shortest path, which is why
// those two rules expect the same checks.
std::vector<ListedFile> Listing() {
  return {{"C:\\a\\long name copy.flv", 10, 300},
          {"C:\\b\\x.flv", 10, 100},
          {"C:\\keep\\y.flv", 10, 200},
          {"C:\\c\\part.flv", 4, 50},
          {"C:\\c\\part2.flv", 4, 60},
          {"C:\\d\\whole.flv", 20, 10},
          {"C:\\d\\cut.flv", 5, 5}};
}

DuplicateReport Report() {
  DuplicateReport report;
  report.groups = {{"C:\\a\\long name copy.flv", "C:\\b\\x.flv", "C:\\keep\\y.flv"},
                   {"C:\\c\\part.flv", "C:\\c\\part2.flv"}};
  // part.flv and part2.flv are duplicates of each other and also copies of the first group's file,
  // so their own group must dissolve into that one. whole.flv stands in no exact group and gets a
  // group only through cut.flv.
  report.incompletes = {{"C:\\c\\part.flv", "C:\\a\\long name copy.flv"},
                        {"C:\\c\\part2.flv", "C:\\a\\long name copy.flv"},
                        {"C:\\d\\cut.flv", "C:\\d\\whole.flv"}};
  return report;
}

// The folder must come without a trailing separator: the character after the prefix has to be one,
// so C:\keep does not accept C:\keeper\y.flv. Reading path[length] stays within the string because
// the prefix has already matched.
bool StartsWithFolder(const char* path, const char* folder) {
  size_t length = std::strlen(folder);
  return std::strncmp(path, folder, length) == 0 && path[length] == '\\';
}

std::vector<bool> Checks(const PlanGroup& group) {
  std::vector<bool> checks;
  for (const PlanMember& member : group.members) checks.push_back(member.checked);
  return checks;
}

TEST(RemovalPlan, CopiesJoinTheGroupOfTheirCompleteFile) {
  std::vector<PlanGroup> plan = BuildRemovalPlan(Report(), Listing());
  ASSERT_EQ(plan.size(), 2u);
  ASSERT_EQ(plan[0].members.size(), 5u);
  EXPECT_EQ(plan[0].members[3].path, "C:\\c\\part.flv");
  EXPECT_TRUE(plan[0].members[3].incomplete);
  EXPECT_FALSE(plan[0].members[2].incomplete);
  // The report above gives x.flv no time, so 100 can only come from the listing.
  EXPECT_EQ(plan[0].members[1].lastWriteTime, 100u);
  ASSERT_EQ(plan[1].members.size(), 2u);
  EXPECT_EQ(plan[1].members[0].path, "C:\\d\\whole.flv");
  EXPECT_TRUE(plan[1].members[1].incomplete);
}

TEST(RemovalPlan, EachRuleKeepsOneCompleteFileAndChecksTheCopies) {
  struct Case {
    KeepRule rule;
    const char* folder;
    std::vector<bool> firstGroup;
  };
  const Case cases[] = {
      {KeepRule::Oldest, "", {true, false, true, true, true}},
      {KeepRule::Newest, "", {false, true, true, true, true}},
      {KeepRule::ShortestPath, "", {true, false, true, true, true}},
      {KeepRule::InsideFolder, "C:\\keep", {true, true, false, true, true}},
      {KeepRule::InsideFolder, "C:\\nowhere", {true, false, true, true, true}},  // the oldest then
  };
  // The plan is built anew for each case, so no check mark carries over from the rule before.
  for (const Case& test : cases) {
    std::vector<PlanGroup> plan = BuildRemovalPlan(Report(), Listing());
    ApplyKeepRule(plan, test.rule, test.folder, StartsWithFolder);
    EXPECT_EQ(Checks(plan[0]), test.firstGroup) << static_cast<int>(test.rule) << test.folder;
    // whole.flv is the only complete file here, so it stays under every rule, even when the folder
    // asked for holds none of this group.
    EXPECT_EQ(Checks(plan[1]), (std::vector<bool>{false, true}));
    // Four of the first group's five members and one of the second's two.
    EXPECT_EQ(CountChecked(plan), 5u);
    EXPECT_EQ(FirstGroupKeepingNothing(plan), -1);
  }
}

TEST(RemovalPlan, AGroupWhoseCompleteFilesAreAllCheckedIsRefused) {
  std::vector<PlanGroup> plan = BuildRemovalPlan(Report(), Listing());
  ApplyKeepRule(plan, KeepRule::Oldest, "", nullptr);
  // The kept file gets checked by hand, as a user could do; the result is then the group's index,
  // 1, not a count.
  plan[1].members[0].checked = true;
  EXPECT_EQ(FirstGroupKeepingNothing(plan), 1);
  // Unchecking only the copy does not help: a copy is not the file.
  plan[1].members[1].checked = false;
  EXPECT_EQ(FirstGroupKeepingNothing(plan), 1);
  plan[1].members[0].checked = false;
  EXPECT_EQ(FirstGroupKeepingNothing(plan), -1);
}

// A recording, its yamdi copy with a twin, and an flvmeta copy; a cut download of it.
std::vector<ListedFile> MediaListing() {
  // half.flv has the latest time, 50, but is incomplete; Newest must pass over it and keep the
  // twin in C:\s with 40.
  return {{"C:\\r\\rec.flv", 100, 10},
          {"C:\\r\\rec_yamdi.flv", 110, 20},
          {"C:\\s\\rec_yamdi.flv", 110, 40},
          {"C:\\r\\rec_flvmeta.flv", 120, 30},
          {"C:\\r\\half.flv", 50, 50}};
}

DuplicateReport MediaExact() {
  DuplicateReport report;
  report.groups = {{"C:\\r\\rec_yamdi.flv", "C:\\s\\rec_yamdi.flv"}};
  return report;
}

MediaFindings Media() {
  MediaFindings media;
  // Only the C:\r twin is named here. The one in C:\s has to come in through the exact group and
  // take over its keyframe index and 20 entries.
  media.groups = {{{{"C:\\r\\rec.flv", false, 8, 10},
                    {"C:\\r\\rec_flvmeta.flv", true, 20, 30},
                    {"C:\\r\\rec_yamdi.flv", true, 20, 20}}}};
  media.incompletes = {{"C:\\r\\half.flv", "C:\\r\\rec.flv"}};
  return media;
}

std::vector<std::string> PathsOf(const PlanGroup& group) {
  std::vector<std::string> paths;
  for (const PlanMember& member : group.members) paths.push_back(member.path);
  return paths;
}

TEST(RemovalPlan, AMediaGroupTakesInTheExactGroupItsFirstPathStandsFor) {
  MediaFindings media = Media();
  std::vector<PlanGroup> plan = BuildRemovalPlan(MediaExact(), MediaListing(), &media);
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_TRUE(plan[0].media);
  // Plain path order would put half.flv first and could part the twins; here contents stay
  // together and the copy comes last.
  EXPECT_EQ(
      PathsOf(plan[0]),
      (std::vector<std::string>{"C:\\r\\rec.flv", "C:\\r\\rec_flvmeta.flv", "C:\\r\\rec_yamdi.flv",
                                "C:\\s\\rec_yamdi.flv", "C:\\r\\half.flv"}));
  const std::vector<PlanMember>& members = plan[0].members;
  EXPECT_EQ(members[2].content, members[3].content);
  EXPECT_NE(members[1].content, members[2].content);
  EXPECT_TRUE(members[3].keyframeIndex);
  EXPECT_TRUE(members[4].incomplete && members[4].mediaCopy);
  // Twins compare by their bytes, the other contents and the media copy by their media tags.
  EXPECT_TRUE(SameBytesAsKept(members[3], members[2]));
  EXPECT_FALSE(SameBytesAsKept(members[1], members[2]));
  EXPECT_FALSE(SameBytesAsKept(members[4], members[0]));
  // Without media the plan is the exact one.
  std::vector<PlanGroup> exact = BuildRemovalPlan(MediaExact(), MediaListing());
  ASSERT_EQ(exact.size(), 1u);
  EXPECT_FALSE(exact[0].media);
  EXPECT_EQ(exact[0].members.size(), 2u);
}

// Oldest taken literally would keep rec.flv, time 10, which has no keyframe index; the expected
// checks tell the two readings apart.
TEST(RemovalPlan, TheDefaultKeepsTheSeekableCopyOfAMediaGroup) {
  struct Case {
    KeepRule rule;
    std::vector<bool> checks;
  };
  // Of the two with a keyframe index and 20 entries, the newest: the twin in C:\\s.
  const Case cases[] = {
      {KeepRule::Oldest, {true, true, true, false, true}},
      {KeepRule::Newest, {true, true, true, false, true}},
      {KeepRule::ShortestPath, {false, true, true, true, true}},
      {KeepRule::InsideFolder, {true, false, true, true, true}},
  };
  for (const Case& test : cases) {
    MediaFindings media = Media();
    std::vector<PlanGroup> plan = BuildRemovalPlan(MediaExact(), MediaListing(), &media);
    // The folder argument is a whole path compared for equality, so InsideFolder picks exactly
    // member 1.
    ApplyKeepRule(
        plan, test.rule, "C:\\r\\rec_flvmeta.flv",
        [](const char* path, const char* folder) { return std::strcmp(path, folder) == 0; });
    EXPECT_EQ(Checks(plan[0]), test.checks) << static_cast<int>(test.rule);
    EXPECT_EQ(FirstGroupKeepingNothing(plan), -1);
  }
  MediaFindings media = Media();
  std::vector<PlanGroup> plan = BuildRemovalPlan(MediaExact(), MediaListing(), &media);
  ApplyKeepRule(plan, KeepRule::Oldest, "", nullptr);
  // Member 3 was the one kept, so now all four complete files are checked and the media group is
  // refused like an exact one.
  plan[0].members[3].checked = true;
  EXPECT_EQ(FirstGroupKeepingNothing(plan), 0);
}

}  // namespace
