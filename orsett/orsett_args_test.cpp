// The Linux program's command line.
#include "orsett_args.h"

#include <gtest/gtest.h>

namespace {

// Checks the parsed options and the texts made from the tables. The first test runs argument lists
// through ParseOrsettArguments and compares flags and folders, or only the presence of an error
// where one is expected. The second walks the manual page's rows, looks each up in the help and
// then compares the row counts, so that a row found in the help alone fails too.
TEST(OrsettArguments, OptionsAndFolders) {
  struct Case {
    std::vector<std::string> arguments;
    bool recursive, sizes, summary, json, stats;
    std::vector<std::string> folders;
    bool usageError;
  };
  const Case cases[] = {
      {{"dir"}, false, false, false, false, false, {"dir"}, false},
      {{"-r", "a", "b"}, true, false, false, false, false, {"a", "b"}, false},
      {{"--json", "--stats", "a", "-r"}, true, false, false, true, true, {"a"}, false},
      {{"-S", "-m", "a"}, false, true, true, false, false, {"a"}, false},
      {{"--size", "--summary", "--recurse", "a"}, true, true, true, false, false, {"a"}, false},
      {{"--", "-r"}, false, false, false, false, false, {"-r"}, false},
      {{"-x", "a"}, false, false, false, false, false, {}, true},
      {{"-s", "a"}, false, false, false, false, false, {}, true},
      {{"-r"}, true, false, false, false, false, {}, true},
      {{}, false, false, false, false, false, {}, true},
  };
  for (const Case& test : cases) {
    OrsettOptions options = ParseOrsettArguments(test.arguments);
    std::string shown = test.arguments.empty() ? "(none)" : test.arguments[0];
    EXPECT_EQ(!options.error.empty(), test.usageError) << shown;
    if (test.usageError) continue;
    EXPECT_EQ(options.recursive, test.recursive) << shown;
    EXPECT_EQ(options.sizes, test.sizes) << shown;
    EXPECT_EQ(options.summary, test.summary) << shown;
    EXPECT_EQ(options.json, test.json) << shown;
    EXPECT_EQ(options.stats, test.stats) << shown;
    EXPECT_EQ(options.folders, test.folders) << shown;
  }
  EXPECT_TRUE(ParseOrsettArguments({"--help"}).help);
}

// The page writes a hyphen as "\-" and the help does not; without this "\-r" would never match
// "-r". After each erase the search goes on from the hyphen left behind.
std::string Unroff(std::string text) {
  for (size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at))
    text.erase(at, 1);
  return text;
}

// Every option and exit status the manual page lists is a row of the help, and the other way
// round: both come from one table.
TEST(OrsettArguments, ManualPageListsTheHelpsRows) {
  std::string help = OrsettUsageText();
  std::string page = OrsettManPage();
  size_t rows = 0;
  for (size_t at = page.find(".TP\n.B "); at != std::string::npos; at = page.find(".TP\n.B ", at)) {
    // The length of ".TP\n.B ", so at now stands on the names and the next search moves on.
    at += 7;
    size_t end = page.find('\n', at);
    std::string names = Unroff(page.substr(at, end - at));
    EXPECT_NE(help.find("\n  " + names + " "), std::string::npos) << names;
    // Takes the first name, "-r" of "-r, --recurse", or all of "--json". A missing folder is an
    // error too, so only the word "unknown" counts; an exit status such as "0" reads as a folder.
    EXPECT_TRUE(ParseOrsettArguments({names.substr(0, names.find(','))}).error.find("unknown") ==
                std::string::npos)
        << names;
    rows++;
  }
  size_t helpRows = 0;
  for (size_t at = help.find("\n  "); at != std::string::npos; at = help.find("\n  ", at + 1)) {
    // The character after the two-space indent tells a row from the rest: wrapped lines have a
    // further space there, the purpose lines a letter.
    char first = help[at + 3];
    helpRows += first == '-' || (first >= '0' && first <= '9');
  }
  EXPECT_EQ(rows, helpRows);
  EXPECT_NE(page.find(".SH EXIT STATUS\n.TP\n.B 0\n"), std::string::npos);
  EXPECT_NE(page.find(".B 1\nsome files or folders could not be read"), std::string::npos);
  EXPECT_NE(help.find("  1               some files or folders could not be read"),
            std::string::npos);
}

}  // namespace
