// Reading the two programs' command lines into one set of options.
#include "pellam_args.h"

#include <cstdlib>

#include "norvane_version.h"

namespace {

constexpr uint64_t kMegabyte = 1000 * 1000;
constexpr uint64_t kMinute = 60 * 1000;

// A whole number from 1 to limit, or 0 when text is not one.
uint64_t PositiveNumber(const std::string& text, uint64_t limit) {
  if (text.empty() || text.size() > 9) return 0;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value <= limit ? value : 0;
}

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
  if (args.size() != at + 3)
    return UsageError("split takes a limit, an input file and an output folder");
  uint64_t amount = PositiveNumber(args[at], unit == SplitUnit::kBytes ? 1000000 : 100000);
  if (amount == 0) return UsageError("the limit must be a whole number above 0: " + args[at]);
  PellamOptions options;
  options.command = PellamCommand::kSplit;
  options.limit.unit = unit;
  options.limit.amount = amount * (unit == SplitUnit::kBytes ? kMegabyte : kMinute);
  options.input = args[at + 1];
  options.output = args[at + 2];
  return options;
}

bool IsHelp(const std::string& text) { return text == "--help" || text == "-h" || text == "/?"; }

}  // namespace

PellamOptions ParsePellamArguments(const std::vector<ArgToken>& tokens) {
  std::vector<std::string> args = Texts(tokens);
  if (args.empty()) return UsageError("a command is needed");
  PellamOptions options;
  if (IsHelp(args[0])) {
    options.command = PellamCommand::kHelp;
    return options;
  }
  if (args[0] == "--version") {
    options.command = PellamCommand::kVersion;
    return options;
  }
  if (args[0] == "repair") return Repair(args, 1);
  if (args[0] == "split" && args.size() > 1) {
    if (args[1] == "--max-mb") return Split(args, 2, SplitUnit::kBytes);
    if (args[1] == "--max-minutes") return Split(args, 2, SplitUnit::kMilliseconds);
    return UsageError("split needs --max-mb N or --max-minutes N");
  }
  return UsageError("unknown command: " + args[0]);
}

PellamOptions ParsePellamExeArguments(const std::vector<ArgToken>& tokens) {
  std::vector<std::string> args = Texts(tokens);
  PellamOptions options;
  if (args.empty()) return options;
  if (IsHelp(args[0])) {
    options.command = PellamCommand::kHelp;
    return options;
  }
  if (args[0] == "--version") {
    options.command = PellamCommand::kVersion;
    return options;
  }
  if (args[0] == "--repair") return Repair(args, 1);
  if (args[0] == "--split-mb") return Split(args, 1, SplitUnit::kBytes);
  if (args[0] == "--split-minutes") return Split(args, 1, SplitUnit::kMilliseconds);
  if (args[0].size() > 1 && args[0][0] == '-' && args[0][1] == '-')
    return UsageError("unknown option: " + args[0]);
  // Norvane starts the window as Pellam.exe "FOLDER" 1.
  if (args.size() > 2) return UsageError("the window takes a folder and 0 or 1");
  options.folder = args[0];
  if (args.size() == 2) {
    if (args[1] != "0" && args[1] != "1")
      return UsageError("after the folder comes 0 or 1: " + args[1]);
    options.includeSubfolders = args[1] == "1";
  }
  return options;
}

const char* PellamUsageText() {
  return "usage: pellam repair IN OUT\n"
         "       pellam split --max-mb N IN OUTDIR\n"
         "       pellam split --max-minutes N IN OUTDIR\n"
         "Repair keeps every sound frame of a damaged FLV file; split cuts one into parts that "
         "each start\n"
         "at a keyframe. Tags are copied as they are, every output gets a fresh onMetaData and is "
         "checked\n"
         "before it is kept. An existing file is never overwritten: \" (2)\" and so on is added.\n"
         "Exit codes: 0 done, 1 nothing to save (not an FLV file, no whole frame), 2 usage error,\n"
         "3 failed (read, write, space, or an output that did not pass the check), 4 cancelled.\n";
}

const char* PellamVersionText() { return "pellam " NORVANE_VERSION_DOTTED "\n"; }
