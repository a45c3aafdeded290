// The Linux program's command line.
#include "orsett_args.h"

#include <gtest/gtest.h>

namespace {

TEST(OrsettArguments, OptionsAndFolders) {
  struct Case {
    std::vector<std::string> arguments;
    bool recursive, json, stats;
    std::vector<std::string> folders;
    bool usageError;
  };
  const Case cases[] = {
      {{"dir"}, false, false, false, {"dir"}, false},
      {{"-r", "a", "b"}, true, false, false, {"a", "b"}, false},
      {{"--json", "--stats", "a", "-r"}, true, true, true, {"a"}, false},
      {{"--", "-r"}, false, false, false, {"-r"}, false},
      {{"-x", "a"}, false, false, false, {}, true},
      {{"-r"}, true, false, false, {}, true},
      {{}, false, false, false, {}, true},
  };
  for (const Case& test : cases) {
    OrsettOptions options = ParseOrsettArguments(test.arguments);
    std::string shown = test.arguments.empty() ? "(none)" : test.arguments[0];
    EXPECT_EQ(!options.error.empty(), test.usageError) << shown;
    if (test.usageError) continue;
    EXPECT_EQ(options.recursive, test.recursive) << shown;
    EXPECT_EQ(options.json, test.json) << shown;
    EXPECT_EQ(options.stats, test.stats) << shown;
    EXPECT_EQ(options.folders, test.folders) << shown;
  }
  EXPECT_TRUE(ParseOrsettArguments({"--help"}).help);
}

}  // namespace
