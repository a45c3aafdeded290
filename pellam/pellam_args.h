// The command lines of pellam and Pellam.exe.
#pragma once

#include <string>
#include <vector>

#include "edit_plan.h"
#include "tarvic/tarvic_args.h"

enum class PellamCommand { kWindow, kRepair, kSplit, kHelp, kVersion };

struct PellamOptions {
  PellamCommand command = PellamCommand::kWindow;
  std::string input;
  std::string output;  // the repaired file, or the folder of the parts
  SplitLimit limit;
  std::string error;  // set on a usage error
};

// pellam repair IN OUT | pellam split (--max-mb N | --max-minutes N) IN OUTDIR | --help | --version
PellamOptions ParsePellamArguments(const std::vector<ArgToken>& tokens);

// Pellam.exe takes pellam's forms, its own --repair IN OUT | --split-mb N IN OUTDIR |
// --split-minutes N IN OUTDIR, and [FOLDER [0|1]] for the window (kWindow; the folder and the
// number come from ChooseStartFolder, as Norvane reads its own).
PellamOptions ParsePellamExeArguments(const std::vector<ArgToken>& tokens);

// One line of a program's usage: the form as typed, and the command it gives.
struct UsageForm {
  const char* form;
  PellamCommand command;
};

enum class PellamProgram { kLinux, kWindows };

// The forms each program accepts, as its help lists them.
std::vector<UsageForm> PellamUsageForms(PellamProgram program);
std::string PellamUsageText(PellamProgram program);
// The manual page of pellam, from the same rows as its help.
std::string PellamManPage();
const char* PellamVersionText();
