// The command table, the busy rule and the radio rows read into options.
#include "ui/command_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "ui/control_ids.h"

namespace {

// Checks the command table and the radio rows without a window. DecideCommand gets plain numbers,
// and ReadOptionGroups gets a fake set of buttons that also notes which ids it was asked about.
// The ids are written out as numbers, so a changed value in ui/control_ids.h fails here.
TEST(DecideCommand, EveryCommandIdleAndBusy) {
  const struct {
    int id;
    CommandAction action;
    bool whileBusy;
  } cases[] = {
      {2, CommandAction::Exit, true},
      {3, CommandAction::Stop, true},
      {9, CommandAction::ShowVersion, true},
      {1027, CommandAction::SweepEmptyFolders, false},
      {1028, CommandAction::StartCheck, false},
      {1033, CommandAction::BrowseFolder, false},
      {1034, CommandAction::OpenFolder, false},
      {1050, CommandAction::OpenParent, false},
      {1036, CommandAction::LaunchDedupTool, true},
      {1039, CommandAction::LaunchResizeTool, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.action, DecideCommand(c.id, false)) << c.id;
    // whileBusy is the opposite of the table's ignoredWhileBusy: Stop has true here and stays
    // Stop, while 1028 has false and becomes None.
    EXPECT_EQ(c.whileBusy ? c.action : CommandAction::None, DecideCommand(c.id, true)) << c.id;
  }
}

TEST(DecideCommand, OnlyTheLowWordCounts) {
  // BN_CLICKED is 0; a notification code such as 0x0300 rides in the high word.
  EXPECT_EQ(CommandAction::StartCheck, DecideCommand((0x0300u << 16) | 1028, false));
  // Busy as well, yet Exit gets through, because its row is not marked as ignored.
  EXPECT_EQ(CommandAction::Exit, DecideCommand((0xFFFFu << 16) | 2, true));
  // The busy rule works on the masked id too: 1028 is found in the table and then refused.
  EXPECT_EQ(CommandAction::None, DecideCommand((0x0300u << 16) | 1028, true));
}

TEST(DecideCommand, OtherIdentifiersDoNothing) {
  // 1056, 1058 and 1064 are radio buttons, whose clicks reach the window as WM_COMMAND too and
  // must start nothing. 0xFFFF is the highest id the low word can hold.
  for (int id : {0, 1, 1056, 1058, 1064, 1089, 1094, 1136, 0xFFFF}) {
    EXPECT_EQ(CommandAction::None, DecideCommand(id, false)) << id;
  }
  // DecideCommand stops at the first match, so a repeated id would hide the later row. Ten
  // different ids show that no row is hidden.
  std::set<int> ids;
  for (const CommandRule& rule : kCommandRules) ids.insert(rule.id);
  EXPECT_EQ(10u, ids.size());
}

struct FakeButtons {
  std::set<int> checked;
  // Kept in the order of asking, so that a skipped question shows up as well as a wrong one.
  std::vector<int> asked;
};

// Matches ButtonQuery; source is the FakeButtons that the test handed to ReadOptionGroups, passed
// through untouched.
bool AskFake(void* source, int id) {
  auto* buttons = static_cast<FakeButtons*>(source);
  buttons->asked.push_back(id);
  return buttons->checked.count(id) != 0;
}

TEST(ReadOptionGroups, FirstCheckedThenSecondElseThird) {
  const struct {
    std::set<int> checked;
    CapturedOptions expected;
    std::vector<int> asked;
  } cases[] = {
      {{1056, 1059, 1062},
       {DateFilter::Today, DurationMargin::Default, ErrorAction::Delete},
       {1056, 1059, 1062}},
      {{1057, 1060, 1063},
       {DateFilter::SincePreviousDay, DurationMargin::TenSeconds, ErrorAction::MessageBox},
       {1056, 1057, 1059, 1060, 1062, 1063}},
      {{1058, 1061, 1064},
       {DateFilter::All, DurationMargin::SixtySeconds, ErrorAction::CountOnly},
       {1056, 1057, 1059, 1060, 1062, 1063}},
      // No button of a row checked: its third value.
      {{},
       {DateFilter::All, DurationMargin::SixtySeconds, ErrorAction::CountOnly},
       {1056, 1057, 1059, 1060, 1062, 1063}},
      // Two checked in one row (another program's doing): the first wins.
      {{1056, 1057, 1060, 1061, 1064},
       {DateFilter::Today, DurationMargin::TenSeconds, ErrorAction::CountOnly},
       {1056, 1059, 1060, 1062, 1063}},
  };
  for (const auto& c : cases) {
    FakeButtons buttons{c.checked, {}};
    CapturedOptions options = ReadOptionGroups(AskFake, &buttons);
    EXPECT_EQ(c.expected.dateFilter, options.dateFilter);
    EXPECT_EQ(c.expected.durationMargin, options.durationMargin);
    EXPECT_EQ(c.expected.errorAction, options.errorAction);
    // With 1056 checked, 1057 must be missing from the list; the third buttons 1058, 1061 and 1064
    // appear in no expected list.
    EXPECT_EQ(c.asked, buttons.asked);
  }
}

}  // namespace
