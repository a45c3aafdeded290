// Output names: numbering against collisions, part names, folders and extensions.
#include "output_names.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Checks the naming functions on literal paths, with a set of strings in place of the disk, so no
// file is created. Each row of the numbering table gives a wanted path, the names already taken
// and the path that must result. Separator checks differ between Windows and other systems.
struct UnusedCase {
  std::string wanted;
  std::set<std::string> taken;
  std::string expected;
};

TEST(OutputNames, AnExistingNameGetsANumber) {
  // The number goes before the last extension only. The last row shows that neither a dot in a
  // folder nor a leading one starts an extension.
  const UnusedCase cases[] = {
      {"/d/out.flv", {}, "/d/out.flv"},
      {"/d/out.flv", {"/d/out.flv"}, "/d/out (2).flv"},
      {"/d/out.flv", {"/d/out.flv", "/d/out (2).flv"}, "/d/out (3).flv"},
      {"/d/a.b.flv", {"/d/a.b.flv"}, "/d/a.b (2).flv"},
      {"/d/noext", {"/d/noext"}, "/d/noext (2)"},
      {"/d.x/.hidden", {"/d.x/.hidden"}, "/d.x/.hidden (2)"},
  };
  for (const UnusedCase& c : cases) {
    auto exists = [&](const std::string& path) { return c.taken.count(path) > 0; };
    EXPECT_EQ(UnusedPath(c.wanted, exists), c.expected) << c.wanted;
  }
  EXPECT_EQ(UnusedPath("/d/x.flv", [](const std::string&) { return true; }), "")
      << "gives up, never overwrites";
}

TEST(OutputNames, PartsAreNumberedFromOne) {
  EXPECT_EQ(PartName("/rec/long show.flv", 1), "long show_001.flv");
  EXPECT_EQ(PartName("/rec/long show.flv", 12), "long show_012.flv");
  // Three digits are a minimum, so 1000 is not cut, and the ending is ".flv" whatever the input's
  // case.
  EXPECT_EQ(PartName("/rec/x.FLV", 1000), "x_1000.flv");
  EXPECT_EQ(PartName("clip", 2), "clip_002.flv");
}

TEST(OutputNames, FolderNameAndJoin) {
  EXPECT_EQ(FolderOf("/a/b/c.flv"), "/a/b/");
  EXPECT_EQ(NameOf("/a/b/c.flv"), "c.flv");
  EXPECT_EQ(FolderOf("c.flv"), "");
  EXPECT_EQ(StemOf("c.d.flv"), "c.d");
  EXPECT_EQ(ExtensionOf("c.d.flv"), ".flv");
#ifdef _WIN32
  // Both separators; a UTF-8 name never hides a backslash inside a character.
  EXPECT_EQ(NameOf(u8"D:\\録画 フォルダ\\表.flv"), u8"表.flv");
  EXPECT_EQ(FolderOf("D:/x\\y.flv"), "D:/x\\");
  EXPECT_EQ(JoinPath("D:\\out", "a.flv"), "D:\\out\\a.flv");
#else
  EXPECT_EQ(JoinPath("/out", "a.flv"), "/out/a.flv");
  EXPECT_EQ(JoinPath("/out/", "a.flv"), "/out/a.flv");
  EXPECT_EQ(NameOf("/x/back\\slash.flv"), "back\\slash.flv");
#endif
  // A retry needs a different name, or it would meet the same obstacle again.
  EXPECT_NE(TemporaryPath("/d/a.flv", 0), TemporaryPath("/d/a.flv", 1));
  EXPECT_NE(ExtensionOf(NameOf(TemporaryPath("/d/a.flv", 0))), ".flv")
      << "Norvane never checks a half-written file";
}

}  // namespace
