// Tests of the Shift-JIS path operations that need no Windows call.
#include "base/shift_jis_path.h"

#include <gtest/gtest.h>

namespace {

TEST(IsShiftJisLeadByte, MatchesCodePage932) {
  EXPECT_TRUE(IsShiftJisLeadByte(0x81));
  EXPECT_TRUE(IsShiftJisLeadByte(0x9F));
  EXPECT_TRUE(IsShiftJisLeadByte(0xE0));
  EXPECT_TRUE(IsShiftJisLeadByte(0xFC));
  EXPECT_FALSE(IsShiftJisLeadByte(0x5C));
  EXPECT_FALSE(IsShiftJisLeadByte(0xA0));  // half-width katakana are single bytes
  EXPECT_FALSE(IsShiftJisLeadByte(0xDF));
  EXPECT_FALSE(IsShiftJisLeadByte(0x80));
}

TEST(IsPathInsideFolder, OnlyPathsBelowTheFolder) {
  const struct {
    const char* path;
    const char* folder;
    bool inside;
  } cases[] = {
      {"D:\\Rec\\a.flv", "D:\\Rec", true},
      {"d:\\rec\\SUB\\a.flv", "D:\\Rec", true},  // letters without case
      {"D:\\Rec\\a.flv", "D:\\Rec\\", true},
      {"D:\\a.flv", "D:\\", true},
      {"D:\\Rec", "D:\\Rec", false},  // the folder itself
      {"D:\\Rec\\", "D:\\Rec", false},
      {"D:\\Records\\a.flv", "D:\\Rec", false},
      {"D:\\Re", "D:\\Rec", false},
      {"E:\\Rec\\a.flv", "D:\\Rec", false},
      {"D:\\Rec\\..\\outside\\a.flv", "D:\\Rec", false},
      {"D:\\Rec\\.\\a.flv", "D:\\Rec", false},
      {"D:\\Rec\\x\\..", "D:\\Rec", false},
      {"D:\\Rec\\\\a.flv", "D:\\Rec", false},
      {"D:\\Rec\\a/../b", "D:\\Rec", false},
      {"D:\\Rec\\a.flv", "", false},
      // Second bytes 0x5C: "ソ" is 83 5C, "表" is 95 5C.
      {"D:\\ソ\\a.flv", "D:\\ソ", true},
      {"D:\\表\\ソ\\a.flv", "D:\\表", true},
      {"D:\\ソ", "D:\\\x83", false},         // half a character is no folder
      {"D:\\\x83\\a.flv", "D:\\ソ", false},  // 83 5C 61: "ソa.flv", not "ソ" and a name
      {"D:\\ソa.flv", "D:\\ソ", false},
      // Two-byte letters are compared exactly: full-width "Ａ" is not "ａ".
      {"D:\\Ａ\\a.flv", "D:\\Ａ", true},
      {"D:\\ａ\\a.flv", "D:\\Ａ", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.inside, IsPathInsideFolder(c.path, c.folder)) << c.path << " in " << c.folder;
  }
}

TEST(IsFullyQualifiedPath, KnowsDriveAndNetworkForms) {
  EXPECT_TRUE(IsFullyQualifiedPath("D:\\videos"));
  EXPECT_TRUE(IsFullyQualifiedPath("d:\\"));
  EXPECT_TRUE(IsFullyQualifiedPath("\\\\server\\share"));
  EXPECT_FALSE(IsFullyQualifiedPath("videos"));
  EXPECT_FALSE(IsFullyQualifiedPath("D:videos"));  // relative to D:'s current folder
  EXPECT_FALSE(IsFullyQualifiedPath("\\videos"));  // relative to the current drive
  EXPECT_FALSE(IsFullyQualifiedPath(".\\videos"));
  EXPECT_FALSE(IsFullyQualifiedPath(""));
}

}  // namespace
