// The command lines of both programs.
#include "pellam_args.h"

#include <gtest/gtest.h>

namespace {

std::vector<ArgToken> Tokens(const std::vector<std::string>& texts) {
  std::vector<ArgToken> tokens;
  for (const std::string& text : texts) {
    ArgToken token;
    token.text = text;
    tokens.push_back(token);
  }
  return tokens;
}

struct ArgsCase {
  std::vector<std::string> args;
  bool exe;
  PellamCommand command;
  bool error;
  SplitUnit unit;
  uint64_t amount;
};

TEST(PellamArgs, Table) {
  const ArgsCase cases[] = {
      {{"repair", "in.flv", "out.flv"}, false, PellamCommand::kRepair, false, SplitUnit::kBytes, 0},
      {{"split", "--max-mb", "700", "in.flv", "d"},
       false,
       PellamCommand::kSplit,
       false,
       SplitUnit::kBytes,
       700000000},
      {{"split", "--max-minutes", "30", "in.flv", "d"},
       false,
       PellamCommand::kSplit,
       false,
       SplitUnit::kMilliseconds,
       1800000},
      {{"split", "--max-mb", "0", "in.flv", "d"},
       false,
       PellamCommand::kWindow,
       true,
       SplitUnit::kBytes,
       0},
      {{"split", "--max-mb", "-5", "in.flv", "d"},
       false,
       PellamCommand::kWindow,
       true,
       SplitUnit::kBytes,
       0},
      {{"split", "--max-mb", "5x", "in.flv", "d"},
       false,
       PellamCommand::kWindow,
       true,
       SplitUnit::kBytes,
       0},
      {{"split", "in.flv", "d"}, false, PellamCommand::kWindow, true, SplitUnit::kBytes, 0},
      {{"repair", "in.flv"}, false, PellamCommand::kWindow, true, SplitUnit::kBytes, 0},
      {{}, false, PellamCommand::kWindow, true, SplitUnit::kBytes, 0},
      {{"--help"}, false, PellamCommand::kHelp, false, SplitUnit::kBytes, 0},
      {{"--repair", "in.flv", "out.flv"},
       true,
       PellamCommand::kRepair,
       false,
       SplitUnit::kBytes,
       0},
      {{"--split-mb", "100", "in.flv", "d"},
       true,
       PellamCommand::kSplit,
       false,
       SplitUnit::kBytes,
       100000000},
      {{"--split-minutes", "5", "in.flv", "d"},
       true,
       PellamCommand::kSplit,
       false,
       SplitUnit::kMilliseconds,
       300000},
      {{"--split-mb", "in.flv", "d"}, true, PellamCommand::kWindow, true, SplitUnit::kBytes, 0},
      {{"--bogus"}, true, PellamCommand::kWindow, true, SplitUnit::kBytes, 0},
      {{}, true, PellamCommand::kWindow, false, SplitUnit::kBytes, 0},
      {{"D:\\録画 フォルダ", "1"}, true, PellamCommand::kWindow, false, SplitUnit::kBytes, 0},
      {{"D:\\x", "2"}, true, PellamCommand::kWindow, true, SplitUnit::kBytes, 0},
  };
  for (const ArgsCase& c : cases) {
    PellamOptions options =
        c.exe ? ParsePellamExeArguments(Tokens(c.args)) : ParsePellamArguments(Tokens(c.args));
    std::string line;
    for (const std::string& arg : c.args) line += arg + " ";
    EXPECT_EQ(!options.error.empty(), c.error) << line << options.error;
    if (c.error) continue;
    EXPECT_EQ(options.command, c.command) << line;
    if (c.command == PellamCommand::kSplit) {
      EXPECT_EQ(options.limit.unit, c.unit) << line;
      EXPECT_EQ(options.limit.amount, c.amount) << line;
      EXPECT_EQ(options.input, "in.flv");
      EXPECT_EQ(options.output, "d");
    }
  }
}

TEST(PellamArgs, TheWindowTakesNorvanesFolderAndNumber) {
  PellamOptions both = ParsePellamExeArguments(Tokens({"D:\\録画 フォルダ", "1"}));
  EXPECT_EQ(both.folder, "D:\\録画 フォルダ");
  EXPECT_TRUE(both.includeSubfolders);
  PellamOptions only = ParsePellamExeArguments(Tokens({"D:\\x", "0"}));
  EXPECT_FALSE(only.includeSubfolders);
  PellamOptions none = ParsePellamExeArguments(Tokens({}));
  EXPECT_EQ(none.folder, "");
}

}  // namespace
