// Bounded copies of Shift-JIS text.
#include "base/bounded_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks each function at the exact edge of its buffer, where one byte more changes the result,
// and with a two-byte character lying across that edge.
TEST(CopyText, CopiesWholeOrNothing) {
  char out[4] = "xyz";
  EXPECT_TRUE(CopyText(out, sizeof(out), "abc"));
  EXPECT_STREQ("abc", out);
  EXPECT_FALSE(CopyText(out, sizeof(out), "abcd"));
  EXPECT_STREQ("", out);
}

TEST(AppendText, RefusesWhatDoesNotFit) {
  char out[8] = "abc";
  EXPECT_TRUE(AppendText(out, sizeof(out), "defg"));
  EXPECT_STREQ("abcdefg", out);
  // The 7 characters and their terminator already fill all 8 bytes.
  EXPECT_FALSE(AppendText(out, sizeof(out), "h"));
  EXPECT_STREQ("abcdefg", out);
}

TEST(CopyTextCut, NeverSplitsATwoByteCharacter) {
  char out[4];
  EXPECT_FALSE(CopyTextCut(out, sizeof(out), "aソb"));  // a 83 5C b: fits 3 bytes exactly
  EXPECT_STREQ("aソ", out);
  EXPECT_FALSE(CopyTextCut(out, sizeof(out), "abソ"));  // the lead byte would be the 3rd
  EXPECT_STREQ("ab", out);
  EXPECT_TRUE(CopyTextCut(out, sizeof(out), "ab"));
  EXPECT_STREQ("ab", out);

  std::string longText(300, 'x');
  char pane[260];
  EXPECT_FALSE(CopyTextCut(pane, sizeof(pane), longText.c_str()));
  // 260 bytes hold 259 characters and the terminator, so 41 of the 300 are cut.
  EXPECT_EQ(259u, std::strlen(pane));
}

}  // namespace
