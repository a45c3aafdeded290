// The command lines of both programs.
#include "pellam_args.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks both parsers against tables of typed words, then checks the help and the manual page
// against the parsers and against each other. Tokens wraps plain strings as the ArgToken list that
// the parsers take, filling in the text alone. The first two tests fix what given words must
// yield. The others walk PellamUsageForms, so a form added to the help is tried out on the parser
// without a new test row.
std::vector<ArgToken> Tokens(const std::vector<std::string>& texts) {
  std::vector<ArgToken> tokens;
  for (const std::string& text : texts) {
    ArgToken token;
    token.text = text;
    tokens.push_back(token);
  }
  return tokens;
}

// One command line and what must come of it. In a row that expects an error, command, unit and
// amount are fillers that are not compared; unit and amount count for kSplit alone.
struct ArgsCase {
  std::vector<std::string> args;
  // True sends the words to ParsePellamExeArguments, false to ParsePellamArguments. The same words
  // can differ: an empty line is an error for the one program and opens the window for the other.
  bool exe;
  PellamCommand command;
  // Whether there is an error, not how it is worded.
  bool error;
  SplitUnit unit;
  // In bytes or milliseconds, after conversion: 700 megabytes are 700000000, 5 minutes are 300000.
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
      // The option helper's forms: --opt=value, the limit after the files, -h, "--".
      {{"split", "--max-mb=700", "in.flv", "d"},
       false,
       PellamCommand::kSplit,
       false,
       SplitUnit::kBytes,
       700000000},
      {{"split", "in.flv", "d", "--max-minutes", "30"},
       false,
       PellamCommand::kSplit,
       false,
       SplitUnit::kMilliseconds,
       1800000},
      {{"split", "--max-mb", "1", "--max-minutes", "1", "in.flv", "d"},
       false,
       PellamCommand::kWindow,
       true,
       SplitUnit::kBytes,
       0},
      {{"split", "--max-mb"}, false, PellamCommand::kWindow, true, SplitUnit::kBytes, 0},
      {{"-h"}, false, PellamCommand::kHelp, false, SplitUnit::kBytes, 0},
      {{"--version"}, false, PellamCommand::kVersion, false, SplitUnit::kBytes, 0},
      {{"--version=1"}, false, PellamCommand::kWindow, true, SplitUnit::kBytes, 0},
      {{"repair", "-x", "out.flv"}, false, PellamCommand::kWindow, true, SplitUnit::kBytes, 0},
      {{"repair", "--", "-x", "out.flv"},
       false,
       PellamCommand::kRepair,
       false,
       SplitUnit::kBytes,
       0},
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
      // Any number after the folder opens the window, as Norvane reads it (ChooseStartFolder).
      {{"D:\\x", "2"}, true, PellamCommand::kWindow, false, SplitUnit::kBytes, 0},
      {{"D:\\x", "0", "more"}, true, PellamCommand::kWindow, false, SplitUnit::kBytes, 0},
  };
  for (const ArgsCase& c : cases) {
    PellamOptions options =
        c.exe ? ParsePellamExeArguments(Tokens(c.args)) : ParsePellamArguments(Tokens(c.args));
    std::string line;
    // The words joined by spaces, so that a failure names its row.
    for (const std::string& arg : c.args) line += arg + " ";
    EXPECT_EQ(!options.error.empty(), c.error) << line << options.error;
    // After a usage error the other fields hold nothing but defaults, so there is nothing more to
    // compare.
    if (c.error) continue;
    EXPECT_EQ(options.command, c.command) << line;
    if (c.command == PellamCommand::kSplit) {
      EXPECT_EQ(options.limit.unit, c.unit) << line;
      EXPECT_EQ(options.limit.amount, c.amount) << line;
      // Fixed names: every split row that is to succeed has to use in.flv and d, in that order.
      EXPECT_EQ(options.input, "in.flv");
      EXPECT_EQ(options.output, "d");
    }
  }
}

TEST(PellamArgs, TheWindowLeavesItsFolderToTheStartLineReading) {
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"D:\\録画 フォルダ", "1"}, {"D:\\x", "0"}, {"D:\\a,b"}, {}}) {
    // The words may name a folder with spaces, wide characters or a comma, or be missing
    // altogether; the parser must neither complain nor pick another command.
    PellamOptions options = ParsePellamExeArguments(Tokens(words));
    EXPECT_EQ(options.error, "");
    EXPECT_EQ(options.command, PellamCommand::kWindow);
  }
}

// A form of the help as a user types it: its placeholders filled in, the window's brackets opened.
std::vector<std::string> Typed(const std::string& form) {
  // Keys are compared with whole words, so OUT does not touch OUTDIR. The window's form splits at
  // its space into "[FOLDER" and "[0|1]]", which is why the brackets are part of the keys.
  const std::pair<const char*, const char*> fills[] = {
      {"IN", "in.flv"}, {"OUT", "out.flv"},     {"OUTDIR", "d"},
      {"N", "30"},      {"[FOLDER", "D:\\rec"}, {"[0|1]]", "1"},
  };
  std::vector<std::string> words;
  size_t start = 0;
  // The last word has no space after it: find gives npos, min turns that into the form's length,
  // and start then moves one past it and ends the loop. For --help, end is 6 and start becomes 7.
  while (start <= form.size()) {
    size_t end = std::min(form.find(' ', start), form.size());
    std::string word = form.substr(start, end - start);
    for (const auto& fill : fills) {
      // No filled-in value is itself a key, so going on through the list can't change a word
      // twice.
      if (word == fill.first) word = fill.second;
    }
    words.push_back(word);
    start = end + 1;
  }
  return words;
}

// Every line of each program's help is a command line that program takes, as the help says.
TEST(PellamArgs, EveryFormOfTheHelpIsAccepted) {
  for (PellamProgram program : {PellamProgram::kLinux, PellamProgram::kWindows}) {
    bool exe = program == PellamProgram::kWindows;
    std::string help = PellamUsageText(program);
    std::vector<UsageForm> forms = PellamUsageForms(program);
    // Without a least count, an empty or shortened table would let the loop below pass while
    // checking little or nothing.
    ASSERT_GE(forms.size(), exe ? 9u : 5u);
    for (const UsageForm& form : forms) {
      // The closing line break makes the match cover the form to its end, so a help line with
      // extra words after it would not do.
      std::string line = std::string(exe ? "Pellam.exe " : "pellam ") + form.form + "\n";
      EXPECT_NE(help.find(line), std::string::npos) << line;
      std::vector<std::string> words = Typed(form.form);
      PellamOptions options =
          exe ? ParsePellamExeArguments(Tokens(words)) : ParsePellamArguments(Tokens(words));
      EXPECT_EQ(options.error, "") << line;
      // Ties the row's command to what the parser really gives, the window's form included.
      EXPECT_EQ(options.command, form.command) << line;
      if (form.command == PellamCommand::kRepair || form.command == PellamCommand::kSplit) {
        EXPECT_EQ(options.input, "in.flv") << line;
        // Follows from the fills: split forms end in OUTDIR, typed as d, and repair forms in OUT,
        // typed as out.flv.
        EXPECT_EQ(options.output, form.command == PellamCommand::kSplit ? "d" : "out.flv");
      }
    }
  }
  // pellam's own forms, as Pellam.exe takes them too.
  PellamOptions split = ParsePellamExeArguments(Tokens({"split", "--max-minutes", "30", "a", "b"}));
  EXPECT_EQ(split.limit.unit, SplitUnit::kMilliseconds);
  // 30 minutes of 60,000 milliseconds each.
  EXPECT_EQ(split.limit.amount, 1800000u);
  // Pellam.exe must refuse an unknown option after split and not fall back to opening the window.
  EXPECT_NE(ParsePellamExeArguments(Tokens({"split", "--max-hours", "1", "a", "b"})).error, "");
}

// The manual page holds the same forms and exit codes as the help.
TEST(PellamArgs, TheManualPageIsMadeFromTheHelpsRows) {
  std::string page = PellamManPage();
  std::string help = PellamUsageText(PellamProgram::kLinux);
  // The title line has to come first, before any section.
  EXPECT_EQ(page.find(".TH PELLAM 1"), 0u);
  for (const UsageForm& form : PellamUsageForms(PellamProgram::kLinux)) {
    // The escaped form is built by hand and not with RoffText, so that a change there shows up as
    // a failure. Each hyphen gets a backslash: --help becomes \-\-help.
    std::string roff;
    for (const char* c = form.form; *c != '\0'; c++)
      roff += *c == '-' ? std::string("\\-") : std::string(1, *c);
    EXPECT_NE(page.find(".B pellam\n" + roff + "\n"), std::string::npos) << form.form;
  }
  // The six codes of the exit table. In the help a code stands between two pairs of spaces; in the
  // page it has a .B line to itself, under .TP.
  for (int code = 0; code <= 5; code++) {
    EXPECT_NE(page.find(".TP\n.B " + std::to_string(code) + "\n"), std::string::npos) << code;
    EXPECT_NE(help.find("  " + std::to_string(code) + "  "), std::string::npos) << code;
  }
  // The loop looks at the numbers only; this ties one of them to its meaning.
  EXPECT_NE(help.find("5  nothing to repair"), std::string::npos);
}

}  // namespace
