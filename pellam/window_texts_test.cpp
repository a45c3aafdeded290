// The window's texts.
#include "window_texts.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the verdict words, the length format, the split table and the repaired file's name, each
// by a direct call with fixed inputs.
TEST(WindowTexts, EveryVerdictHasJapaneseWords) {
  for (int code : {0, 1, 2, 3, 4, 5, 6, 7, -1, -3})
    EXPECT_STRNE(VerdictWords(code), "不明") << code;
  EXPECT_STREQ(VerdictWords(0), "正常");
  // No row carries 99, so the search falls through to the unknown words.
  EXPECT_STREQ(VerdictWords(99), "不明");
}

TEST(WindowTexts, Lengths) {
  EXPECT_EQ(LengthText(-1), "-");
  EXPECT_EQ(LengthText(123000), "2:03");
  EXPECT_EQ(LengthText(3723000), "1:02:03");
}

TEST(WindowTexts, SplitChoicesAndTheRepairedName) {
  // The default is an index, so it must stay below the count.
  EXPECT_LT(kDefaultSplitChoice, kSplitChoiceCount);
  for (const SplitChoice& choice : kSplitChoices) EXPECT_GT(choice.limit.amount, 0u) << choice.text;
#ifdef _WIN32
  EXPECT_EQ(RepairedPathFor("D:\\rec\\show.flv"), u8"D:\\rec\\show_修復.flv");
#else
  EXPECT_EQ(RepairedPathFor("/rec/show.flv"), u8"/rec/show_修復.flv");
#endif
}

}  // namespace
