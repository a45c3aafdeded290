// The checker's command line and the verdict rule.
#include "engine/checker_command.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pins the exact text of the checker's command line and the reading of its exit code, without
// starting a process. The lines are built into 520-byte buffers, so both the quoting and the
// behaviour at the size limit are compared character by character.
TEST(BuildCheckerCommandLine, QuotesBothPathsAndAddsTheMargin) {
  struct Case {
    DurationMargin margin;
    const char* expected;
  } const cases[] = {
      {DurationMargin::Default, "\"C:\\Tools\\Tarvic.exe\" -n -f \"D:\\Rec\\clip 01.flv\""},
      {DurationMargin::TenSeconds,
       "\"C:\\Tools\\Tarvic.exe\" -n -f \"D:\\Rec\\clip 01.flv\" -d 10"},
      {DurationMargin::SixtySeconds,
       "\"C:\\Tools\\Tarvic.exe\" -n -f \"D:\\Rec\\clip 01.flv\" -d 60"},
  };
  for (const Case& c : cases) {
    char line[520];
    ASSERT_TRUE(BuildCheckerCommandLine("C:\\Tools\\Tarvic.exe", "D:\\Rec\\clip 01.flv", c.margin,
                                        line, sizeof(line)));
    EXPECT_STREQ(c.expected, line);
  }
}

TEST(BuildCheckerCommandLine, KeepsAFileNameThatLooksLikeOptions) {
  char line[520];
  ASSERT_TRUE(BuildCheckerCommandLine("C:\\T.exe", "D:\\clip -d 60.flv", DurationMargin::Default,
                                      line, sizeof(line)));
  // The option-like text stays inside the quotes, so it remains part of the file's name.
  EXPECT_STREQ("\"C:\\T.exe\" -n -f \"D:\\clip -d 60.flv\"", line);
}

TEST(BuildCheckerCommandLine, RefusesALineThatDoesNotFit) {
  // 2 + 259 + 7 + 2 + 249 + 6 = 525 characters with the 10-second margin.
  std::string checker = "C:\\" + std::string(256, 'c');
  std::string file = "D:\\" + std::string(246, 'f');
  // The old content shows that a refusal empties the buffer and doesn't just leave it alone.
  char line[520] = "stale";
  EXPECT_FALSE(BuildCheckerCommandLine(checker.c_str(), file.c_str(), DurationMargin::TenSeconds,
                                       line, sizeof(line)));
  EXPECT_STREQ("", line);
  // The same pair fits without the margin: 519 characters exactly.
  EXPECT_TRUE(BuildCheckerCommandLine(checker.c_str(), file.c_str(), DurationMargin::Default, line,
                                      sizeof(line)));
  // With its null the line fills all 520 bytes, the longest that fits.
  EXPECT_EQ(519u, std::string(line).size());
}

TEST(IsFaultyExitCode, OnlyPositiveSignedCodesAreFaulty) {
  EXPECT_TRUE(IsFaultyExitCode(1));
  EXPECT_TRUE(IsFaultyExitCode(6));
  EXPECT_TRUE(IsFaultyExitCode(0x7FFFFFFF));
  EXPECT_FALSE(IsFaultyExitCode(0));
  // Read as signed this is -1. The next code is the Windows status for an access violation, also
  // negative, so a checker that crashes that way doesn't mark the file faulty.
  EXPECT_FALSE(IsFaultyExitCode(0xFFFFFFFF));
  EXPECT_FALSE(IsFaultyExitCode(0xC0000005));
  EXPECT_FALSE(IsFaultyExitCode(0x80000000));
}

TEST(MarginOptionText, GivesTheCheckerOption) {
  EXPECT_STREQ("", MarginOptionText(DurationMargin::Default));
  EXPECT_STREQ(" -d 10", MarginOptionText(DurationMargin::TenSeconds));
  EXPECT_STREQ(" -d 60", MarginOptionText(DurationMargin::SixtySeconds));
  // 7 is no named margin and takes the default branch, which adds no option.
  EXPECT_STREQ("", MarginOptionText(static_cast<DurationMargin>(7)));
}

}  // namespace
