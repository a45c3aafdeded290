// What each command does, the busy rule, and the radio buttons read into options.
#include "ui/command_rules.h"

#include "ui/control_ids.h"

// Maps command ids to actions and rows of radio buttons to option values, both from constant
// tables. DecideCommand looks an id up in the first table and weighs the row's busy mark against
// the flag it is given; ReadOptionGroups walks the second table through a callback. No window is
// touched here, so the same code serves the real window and a test's fake buttons.
const CommandRule kCommandRules[10] = {
    {kCommandExit, CommandAction::Exit, false},
    {kCommandStop, CommandAction::Stop, false},
    {kCommandVersion, CommandAction::ShowVersion, false},
    {IDM_SWEEP_EMPTY, CommandAction::SweepEmptyFolders, true},
    {IDC_START, CommandAction::StartCheck, true},
    {IDC_BROWSE, CommandAction::BrowseFolder, true},
    {IDM_OPEN, CommandAction::OpenFolder, true},
    {IDM_OPEN_PARENT, CommandAction::OpenParent, true},
    // Reachable only through the history list's menu, which a busy window does not show.
    {IDM_DEDUP_TOOL, CommandAction::LaunchDedupTool, false},
    {IDM_RESIZE_TOOL, CommandAction::LaunchResizeTool, false},
};

const OptionGroup kOptionGroups[3] = {
    {IDC_DATE_TODAY, IDC_DATE_PREVDAY},
    {IDC_MARGIN_DEFAULT, IDC_MARGIN_10},
    {IDC_ERR_DELETE, IDC_ERR_MESSAGEBOX},
};

CommandAction DecideCommand(uintptr_t wParam, bool busy) {
  // A notification code in the high word must not spoil the match: 0x03000404 is masked to 0x0404,
  // which is 1028.
  int id = static_cast<int>(wParam & 0xFFFF);
  for (const CommandRule& rule : kCommandRules) {
    if (rule.id != id) continue;
    return busy && rule.ignoredWhileBusy ? CommandAction::None : rule.action;
  }
  return CommandAction::None;
}

namespace {

// The result is cast straight to an option enum, so 0, 1 and 2 must remain the values of the
// first, second and third button's option.
int32_t ReadGroup(const OptionGroup& group, ButtonQuery isChecked, void* source) {
  if (isChecked(source, group.firstId)) return 0;
  if (isChecked(source, group.secondId)) return 1;
  return 2;
}

}  // namespace

CapturedOptions ReadOptionGroups(ButtonQuery isChecked, void* source) {
  CapturedOptions options;
  options.dateFilter = static_cast<DateFilter>(ReadGroup(kOptionGroups[0], isChecked, source));
  options.durationMargin =
      static_cast<DurationMargin>(ReadGroup(kOptionGroups[1], isChecked, source));
  options.errorAction = static_cast<ErrorAction>(ReadGroup(kOptionGroups[2], isChecked, source));
  return options;
}
