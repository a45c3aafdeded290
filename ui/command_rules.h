// What each command does, the busy rule, and the radio buttons read into options.
#pragma once

#include <cstdint>

#include "base/options.h"

enum class CommandAction {
  None,
  Exit,
  Stop,
  ShowVersion,
  SweepEmptyFolders,
  StartCheck,
  BrowseFolder,
  OpenFolder,
  OpenParent,
  LaunchDedupTool,
  LaunchResizeTool,
};

struct CommandRule {
  int id;
  CommandAction action;
  bool ignoredWhileBusy;
};

// The ten commands the main window answers, whoever sends them.
extern const CommandRule kCommandRules[10];

// The action for a WM_COMMAND: only the low word of wParam counts, and while a
// job runs the commands that would start or open something do nothing.
CommandAction DecideCommand(uintptr_t wParam, bool busy);

// One radio row: the first button checked gives 0, else the second gives 1, else 2.
struct OptionGroup {
  int firstId;
  int secondId;
};
extern const OptionGroup kOptionGroups[3];  // date filter, duration margin, error action

struct CapturedOptions {
  DateFilter dateFilter;
  DurationMargin durationMargin;
  ErrorAction errorAction;
};

// Asks isChecked about the first button of each row and about the second only
// when the first is not checked; the third is never asked.
using ButtonQuery = bool (*)(void* source, int id);
CapturedOptions ReadOptionGroups(ButtonQuery isChecked, void* source);
