// The rules a walk applies to each entry, as tables: names, patterns and reparse tags.
#include "engine/entry_name_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(IsUsableEntryName, TakesOnlyNamesThatNameOneEntry) {
  const struct {
    const char* name;
    bool usable;
  } cases[] = {
      {"clip.flv", true},
      {"a b.flv", true},
      {".hidden", true},
      {"ソ", true},       // 83 5C: the second byte is no separator
      {"表.flv", true},   // 95 5C
      {"ｱｲｳ.flv", true},  // half-width katakana are single bytes
      {"", false},
      {".", false},
      {"..", false},
      {"x\\..\\..\\outside", false},  // what best fit makes of x¥..¥..¥outside
      {"\\", false},
      {"a/b", false},
      {"a?b.flv", false},  // what a character without a code-page form becomes
      {"a*b", false},
      {"c:d", false},
      {"a\"b", false},
      {"a<b", false},
      {"a>b", false},
      {"a|b", false},
      {"a\tb", false},
      {"dup.flv ", false},  // opened as dup.flv
      {"dup.flv.", false},
      {"ソ ", false},
      {"ソ.", false},
      {"\x83", false},       // a lead byte without its second byte
      {"a\x83\x20", false},  // 0x20 is no second byte
  };
  for (const auto& c : cases) EXPECT_EQ(c.usable, IsUsableEntryName(c.name)) << c.name;
}

TEST(LongNameMatchesPattern, TheExtensionMustBeExact) {
  const struct {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"clip.flv", "*.flv", true},
      {"CLIP.FLV", "*.flv", true},
      {"clip.Flv", "*.flv", true},
      {".flv", "*.flv", true},
      {"ソ.flv", "*.flv", true},
      {"a.b.flv", "*.flv", true},
      {"movie.flvx", "*.flv", false},  // short name MOVI~4KL.FLV
      {"meeting.flvnotes", "*.flv", false},
      {"archive.flv_backup", "*.flv", false},
      {"clip.flv.bak", "*.flv", false},
      {"clipflv", "*.flv", false},
      {"clip", "*.flv", false},
      {"anything", "*.*", true},
      {"anything", "*", true},
      {"clip.flv", "clip.flv", false},  // only the forms the walk is asked for
      {"clip.flv", "*.fl?", false},
      {"clip.flv", "*.", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.matches, LongNameMatchesPattern(c.name, c.pattern)) << c.name << " " << c.pattern;
  }
}

TEST(IsShortcutPath, ByExtension) {
  EXPECT_TRUE(IsShortcutPath("C:\\Tools\\Tarvic.exe.lnk"));
  EXPECT_TRUE(IsShortcutPath("C:\\Tools\\other.LNK"));
  EXPECT_FALSE(IsShortcutPath("C:\\Tools\\Tarvic.exe"));
  EXPECT_FALSE(IsShortcutPath("C:\\a.lnk\\Tarvic.exe"));
  EXPECT_FALSE(IsShortcutPath("C:\\ソ.lnkx"));
}

}  // namespace

namespace {

TEST(IsSystemFolderName, KnowsTheBinAndTheVolumeFoldersInAnyCase) {
  const struct {
    const char* name;
    bool system;
  } cases[] = {
      {"$Recycle.Bin", true},
      {"$RECYCLE.BIN", true},
      {"$recycle.bin", true},
      {"RECYCLER", true},
      {"Recycler", true},
      {"RECYCLED", true},
      {"recycled", true},
      {"System Volume Information", true},
      {"SYSTEM VOLUME INFORMATION", true},
      {"Recycle.Bin", false},
      {"$Recycle.Bin2", false},
      {"$Recycle", false},
      {"RECYCLE", false},
      {"System Volume", false},
      {"System Volume Information (old)", false},
      {"ごみ箱", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.system, IsSystemFolderName(c.name)) << c.name;
}

}  // namespace

namespace {

TEST(PathHasSystemFolder, FindsSuchAFolderAtAnyDepth) {
  const struct {
    const char* path;
    bool system;
  } cases[] = {
      {"D:\\$Recycle.Bin", true},
      {"D:\\$RECYCLE.BIN\\S-1-5-21\\$R0001.flv", true},
      {"\\\\?\\D:\\recycler\\x", true},
      {"D:\\rec\\System Volume Information\\", true},
      {"D:\\rec\\RECYCLED/x", true},
      {"D:\\rec\\Recycle.Bin", false},
      {"D:\\rec\\RECYCLER.old", false},
      {"D:\\\x83\\RECYCLER", false},  // ソRECYCLER: 0x5C is ソ's second byte, not a separator
      {"D:\\", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.system, PathHasSystemFolder(c.path)) << c.path;
}

}  // namespace
