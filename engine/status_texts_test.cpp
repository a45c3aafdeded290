// The job's texts, byte for byte in Shift-JIS, and their buffer limits.
#include "engine/status_texts.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "base/options.h"

namespace {

// The labels spelled out as code page 932 bytes, so the test does not lean on the compiler's
// charset.
const std::string kCount = "\x83\x4A\x83\x45\x83\x93\x83\x67";  // カウント
const std::string kTarget = "\x91\xCE\x8F\xDB";                 // 対象
const std::string kDeleted = "\x8D\xED\x8F\x9C";                // 削除
const std::string kFailed = "\x8E\xB8\x94\x73";                 // 失敗

TEST(StatusTextsTest, ProgressLineCarriesTheThreeCountsAndThePath) {
  // "ソ" and "表" end in 0x5C; the path must come through unchanged.
  const char* path = "Z:\\rec\\\x83\x5C\\\x95\x5C clip.flv";
  char out[kProgressLineSize];
  ASSERT_TRUE(FormatProgressLine(out, sizeof(out), 12, 7, 3, path));
  EXPECT_EQ(kCount + "=12 " + kTarget + "=7 " + kDeleted + "=3 " + path, std::string(out));
}

TEST(StatusTextsTest, TheOtherTextsByteForByte) {
  char out[kPathSize];
  ASSERT_TRUE(FormatSummaryLine(out, sizeof(out), 40, 9, 2, 1));
  EXPECT_EQ(kCount + "=40 " + kTarget + "=9 " + kDeleted + "=2 " + kFailed + "=1",
            std::string(out));
  ASSERT_TRUE(FormatTargetResult(out, sizeof(out), 9));
  EXPECT_EQ(kTarget + "=9", std::string(out));
  ASSERT_TRUE(FormatDeleteResult(out, sizeof(out), 0));
  EXPECT_EQ(kDeleted + "=0", std::string(out));
  ASSERT_TRUE(FormatThreadText(out, sizeof(out), 1));
  EXPECT_EQ("thread=1", std::string(out));
  ASSERT_TRUE(FormatThreadText(out, sizeof(out), -1));
  EXPECT_EQ("thread=-1", std::string(out));
}

TEST(StatusTextsTest, TheLongestFormsFitTheirBuffers) {
  std::string longestPath(kPathSize - 1, 'p');
  char line[kProgressLineSize];
  ASSERT_TRUE(
      FormatProgressLine(line, sizeof(line), INT_MIN, INT_MIN, INT_MIN, longestPath.c_str()));
  EXPECT_EQ(314u, std::strlen(line));  // 315 bytes with the terminator
  char summary[kPathSize];
  ASSERT_TRUE(FormatSummaryLine(summary, sizeof(summary), INT_MIN, INT_MIN, INT_MIN, INT_MIN));
  EXPECT_EQ(71u, std::strlen(summary));  // and its terminator
  EXPECT_EQ(kCount + "=-2147483648 " + kTarget + "=-2147483648 " + kDeleted + "=-2147483648 " +
                kFailed + "=-2147483648",
            std::string(summary));
}

TEST(StatusTextsTest, ATextThatDoesNotFitLeavesTheBufferEmpty) {
  char out[8];
  std::memset(out, 'x', sizeof(out));
  EXPECT_FALSE(FormatThreadText(out, sizeof(out), 12));  // "thread=12" needs 10 bytes
  EXPECT_STREQ("", out);
  EXPECT_FALSE(FormatThreadText(out, sizeof(out), 1));  // "thread=1" needs 9
  char exact[9];
  EXPECT_TRUE(FormatThreadText(exact, sizeof(exact), 1));
  EXPECT_STREQ("thread=1", exact);
  EXPECT_FALSE(FormatTargetResult(out, 0, 1));
}

}  // namespace
