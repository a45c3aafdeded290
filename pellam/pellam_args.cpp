// Reading the two programs' command lines into one set of options.
#include "pellam_args.h"

#include <cstdlib>

#include "base/command_options.h"
#include "base/manual_page.h"
#include "norvane_version.h"
#include "pellam_run.h"

namespace {

// Turns the words of a command line into a PellamOptions, and builds the help, the manual page and
// the version text. Both parsers look for --help or --version first, then for repair or split, and
// only then go their own ways with what is left. A mistake comes back as text in the error field,
// set through UsageError. The help and the manual page are made from kFormRows and kExitRows, but
// the parsers don't read those tables, so a new form has to be added both to a table row and to
// the parsing.
constexpr uint64_t kMegabyte = 1000 * 1000;
constexpr uint64_t kMinute = 60 * 1000;

// A whole number from 1 to limit, or 0 when text is not one.
uint64_t PositiveNumber(const std::string& text, uint64_t limit) {
  // At most nine digits keep value below 1,000,000,000, so the sum can't overflow. Leading zeros
  // count towards the nine: 0000000005 gives 0.
  if (text.empty() || text.size() > 9) return 0;
  uint64_t value = 0;
  for (char c : text) {
    // A sign or a decimal point ends here too, so -5 and 1.5 both give 0.
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value <= limit ? value : 0;
}

// The command keeps its default, kWindow, so a caller must look at error before command, or a
// mistake would pass for a request to open the window.
PellamOptions UsageError(const std::string& error) {
  PellamOptions options;
  options.error = error;
  return options;
}

std::vector<std::string> Texts(const std::vector<ArgToken>& tokens) {
  std::vector<std::string> texts;
  for (const ArgToken& token : tokens) texts.push_back(token.text);
  return texts;
}

// at is the index of the input file: 0 when the command word is already taken off, 1 when args
// still begins with --repair. The exact count is checked first, which makes both reads below
// valid.
PellamOptions Repair(const std::vector<std::string>& args, size_t at) {
  if (args.size() != at + 2) return UsageError("repair takes an input file and an output file");
  PellamOptions options;
  options.command = PellamCommand::kRepair;
  options.input = args[at];
  options.output = args[at + 1];
  return options;
}

// "--max-mb N IN OUTDIR" and its kin, from at on.
PellamOptions Split(const std::vector<std::string>& args, size_t at, SplitUnit unit) {
  // A forgotten limit is caught by the count: --split-mb in.flv d has three words where at = 1
  // needs four, so in.flv is never tried as a number.
  if (args.size() != at + 3)
    return UsageError("split takes a limit, an input file and an output folder");
  // The ceilings are 1,000,000 megabytes and 100,000 minutes. They come to 1,000,000,000,000 bytes
  // and 6,000,000,000 milliseconds, both too large for 32 bits but well within uint64_t.
  uint64_t amount = PositiveNumber(args[at], unit == SplitUnit::kBytes ? 1000000 : 100000);
  if (amount == 0) return UsageError("the limit must be a whole number above 0: " + args[at]);
  PellamOptions options;
  options.command = PellamCommand::kSplit;
  options.limit.unit = unit;
  // Megabytes are decimal: 700 becomes 700,000,000 bytes. 30 minutes become 1,800,000
  // milliseconds.
  options.limit.amount = amount * (unit == SplitUnit::kBytes ? kMegabyte : kMinute);
  options.input = args[at + 1];
  options.output = args[at + 2];
  return options;
}

// The ids count from 0, which leaves -1 free to mean that no option matched.
enum TopOption { kHelpOption, kVersionOption };

constexpr CommandOption kTopOptions[] = {
    {"-h", "--help", false, kHelpOption},
    {"", "--version", false, kVersionOption},
};

enum LimitOption { kMaxMegabytes, kMaxMinutes };

constexpr CommandOption kSplitOptions[] = {
    {"", "--max-mb", true, kMaxMegabytes},
    {"", "--max-minutes", true, kMaxMinutes},
};

// --help, -h (and /? as Windows users type it), or --version as the first word; -1 for neither.
int TopOptionOf(const std::vector<std::string>& args) {
  // args must hold at least one word; both parsers deal with an empty command line before they get
  // here.
  if (args[0] == "/?") return kHelpOption;
  // A lone "-" is not an option: ParsePellamArguments goes on to call it an unknown command.
  if (args[0].size() < 2 || args[0][0] != '-') return -1;
  OptionMatch match = MatchOption(args, 0, kTopOptions, sizeof kTopOptions / sizeof *kTopOptions);
  return match.option != nullptr ? match.option->id : -1;
}

// When the result is false, options is untouched, so the caller can go on to the next reading with
// the same object.
bool TakeTopOption(const std::vector<std::string>& args, PellamOptions* options) {
  int top = TopOptionOf(args);
  if (top < 0) return false;
  options->command = top == kHelpOption ? PellamCommand::kHelp : PellamCommand::kVersion;
  return true;
}

// "split --max-mb N IN OUTDIR" and its kin: the limit, as --max-mb=N too, anywhere after split.
PellamOptions SplitCommand(const std::vector<std::string>& args) {
  CommandLine line =
      ReadCommandLine(std::vector<std::string>(args.begin() + 1, args.end()), kSplitOptions);
  if (!line.error.empty()) return UsageError(line.error);
  // No limit at all, or one of each kind, is refused. The check also makes options[0] below valid.
  if (line.options.size() != 1) return UsageError("split needs --max-mb N or --max-minutes N");
  // Puts the limit in front of the operands, the order Split expects, wherever it was typed:
  // in.flv d --max-minutes 30 becomes 30, in.flv, d.
  std::vector<std::string> form = {line.options[0].value};
  form.insert(form.end(), line.operands.begin(), line.operands.end());
  return Split(form, 0,
               line.options[0].id == kMaxMegabytes ? SplitUnit::kBytes : SplitUnit::kMilliseconds);
}

// "repair IN OUT"; "--" lets a file's name begin with '-'.
PellamOptions RepairCommand(const std::vector<std::string>& args) {
  // No options are passed in, so repair -x out.flv is a usage error and -x is not taken for a
  // file.
  CommandLine line =
      ReadCommandLine(std::vector<std::string>(args.begin() + 1, args.end()), nullptr, 0);
  if (!line.error.empty()) return UsageError(line.error);
  return Repair(line.operands, 0);
}

// pellam's own forms: "repair IN OUT", "split --max-mb N IN OUTDIR" and its kin, from args[0].
bool ParseCommandForm(const std::vector<std::string>& args, PellamOptions* options) {
  // The command words win over a folder: Pellam.exe reads a plain repair or split as a command
  // even if a folder has that name.
  if (args[0] == "repair") {
    *options = RepairCommand(args);
    // True means that the first word was recognised, even when the rest is wrong; the mistake is
    // then in options->error, and the caller stops there.
    return true;
  }
  if (args[0] != "split") return false;
  *options = SplitCommand(args);
  return true;
}

// The forms, one table for both programs; the Linux program has no window and no --repair.
struct FormRow {
  const char* form;  // after the program's name
  PellamCommand command;
  bool onLinux;
  bool onWindows;
};

constexpr FormRow kFormRows[] = {
    {"[FOLDER [0|1]]", PellamCommand::kWindow, false, true},
    {"repair IN OUT", PellamCommand::kRepair, true, true},
    {"split --max-mb N IN OUTDIR", PellamCommand::kSplit, true, true},
    {"split --max-minutes N IN OUTDIR", PellamCommand::kSplit, true, true},
    {"--repair IN OUT", PellamCommand::kRepair, false, true},
    {"--split-mb N IN OUTDIR", PellamCommand::kSplit, false, true},
    {"--split-minutes N IN OUTDIR", PellamCommand::kSplit, false, true},
    {"--help", PellamCommand::kHelp, true, true},
    {"--version", PellamCommand::kVersion, true, true},
};

struct ExitRow {
  int code;
  const char* meaning;
};

// Feeds the help and the manual page alike, so an exit code needs a row here to appear in either.
constexpr ExitRow kExitRows[] = {
    {kPellamDone, "done"},
    {kPellamNothingToSave, "nothing to save: not an FLV file, or no whole frame; no output"},
    {kPellamUsage, "usage error"},
    {kPellamFailed, "failed: read, write, space, or an output that did not pass the check"},
    {kPellamCancelled, "cancelled; no output kept"},
    {kPellamNothingToRepair, "nothing to repair: the file is already sound; no output"},
};

const char kPurpose[] =
    "Repair keeps every sound frame of a damaged FLV file; a file that is already sound is left\n"
    "as it is. Split cuts one into parts of even length or size, each within the limit and\n"
    "starting at a keyframe. Tags are copied as they are, every output gets a fresh onMetaData\n"
    "and is checked before it is kept. An existing file is never overwritten: \" (2)\" and so on\n"
    "is added.\n";

const char kWindowNote[] =
    "Without a command the window opens, on FOLDER when given (1, the default, lists its\n"
    "subfolders too). Pellam.exe without a console shows a usage error in a box.\n";

const char* ProgramName(PellamProgram program) {
  return program == PellamProgram::kLinux ? "pellam" : "Pellam.exe";
}

}  // namespace

PellamOptions ParsePellamArguments(const std::vector<ArgToken>& tokens) {
  std::vector<std::string> args = Texts(tokens);
  if (args.empty()) return UsageError("a command is needed");
  PellamOptions options;
  if (TakeTopOption(args, &options)) return options;
  if (ParseCommandForm(args, &options)) return options;
  if (args[0].size() > 1 && args[0][0] == '-') return UsageError("unknown option " + args[0]);
  return UsageError("unknown command: " + args[0]);
}

PellamOptions ParsePellamExeArguments(const std::vector<ArgToken>& tokens) {
  std::vector<std::string> args = Texts(tokens);
  PellamOptions options;
  if (args.empty()) return options;
  if (TakeTopOption(args, &options)) return options;
  if (ParseCommandForm(args, &options)) return options;
  if (args[0] == "--repair") return Repair(args, 1);
  if (args[0] == "--split-mb") return Split(args, 1, SplitUnit::kBytes);
  if (args[0] == "--split-minutes") return Split(args, 1, SplitUnit::kMilliseconds);
  // Only a word with two dashes is refused. Anything else left over, -x included, falls through to
  // the window.
  if (args[0].size() > 1 && args[0][0] == '-' && args[0][1] == '-')
    return UsageError("unknown option: " + args[0]);
  // The window: its folder and number are read as Norvane and Orsett read theirs
  // (ChooseStartFolder), from the wide start line.
  return options;
}

std::vector<UsageForm> PellamUsageForms(PellamProgram program) {
  std::vector<UsageForm> forms;
  for (const FormRow& row : kFormRows) {
    // Linux gets five of the rows and Windows all nine, in table order.
    if (program == PellamProgram::kLinux ? row.onLinux : row.onWindows)
      forms.push_back({row.form, row.command});
  }
  return forms;
}

std::string PellamUsageText(PellamProgram program) {
  std::string text;
  for (const UsageForm& form : PellamUsageForms(program)) {
    // Seven spaces are as wide as "usage: ", so the program names line up.
    text += text.empty() ? "usage: " : "       ";
    text += std::string(ProgramName(program)) + " " + form.form + "\n";
  }
  text += kPurpose;
  if (program == PellamProgram::kWindows) text += kWindowNote;
  text += "Exit codes:\n";
  for (const ExitRow& row : kExitRows)
    text += "  " + std::to_string(row.code) + "  " + row.meaning + "\n";
  return text;
}

std::string PellamManPage() {
  // The version macro must be a string literal, since it is joined to its neighbours at compile
  // time.
  std::string page = ".TH PELLAM 1 \"\" \"pellam " NORVANE_VERSION_DOTTED "\" \"User Commands\"\n";
  page += ".SH NAME\npellam \\- repair and split FLV files without re-encoding\n";
  page += ".SH SYNOPSIS\n";
  // The name goes on a .B line of its own to be bold alone, and .br keeps the next form from
  // running on in the same line.
  for (const UsageForm& form : PellamUsageForms(PellamProgram::kLinux))
    page += ".B pellam\n" + RoffText(form.form) + "\n.br\n";
  page += ".SH DESCRIPTION\n" + RoffLines(kPurpose);
  page += ".SH EXIT STATUS\n";
  for (const ExitRow& row : kExitRows)
    page += ".TP\n.B " + std::to_string(row.code) + "\n" + RoffText(row.meaning) + "\n";
  return page;
}

const char* PellamVersionText() { return "pellam " NORVANE_VERSION_DOTTED "\n"; }
