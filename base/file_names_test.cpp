// Joining paths and the .flv test.
#include "base/file_names.h"

#include <gtest/gtest.h>

namespace {

// Checks that joining never doubles a separator or adds one where it would change the meaning, and
// that the extension test looks at the end of the name alone. Each joining case runs through both
// the narrow and the wide overload, so the two cannot drift apart unnoticed.
TEST(JoinPath, OneSeparatorBetweenFolderAndName) {
  const struct {
    const char* folder;
    char separator;
    const char* joined;
  } cases[] = {
      {"/out", '/', "/out/a.flv"},
      {"/out/", '/', "/out/a.flv"},
      {"", '/', "a.flv"},
      {"/", '/', "/a.flv"},
      {"out\\", '/', "out\\/a.flv"},  // on Linux a backslash is part of a name
      {"D:\\out", '\\', "D:\\out\\a.flv"},
      {"D:\\out\\", '\\', "D:\\out\\a.flv"},
      {"D:/out/", '\\', "D:/out/a.flv"},
      {"D:", '\\', "D:a.flv"},
      {"", '\\', "a.flv"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JoinPath(c.folder, "a.flv", c.separator), c.joined) << c.folder;
    std::string folder = c.folder, joined = c.joined;
    // Widening byte by byte is enough because the folders and results in the table are pure ASCII.
    EXPECT_EQ(JoinPath(std::wstring(folder.begin(), folder.end()), L"a.flv",
                       static_cast<wchar_t>(c.separator)),
              std::wstring(joined.begin(), joined.end()))
        << c.folder;
  }
  // Leaves the separator out, so the default for the platform being built is the one tested.
  EXPECT_EQ(JoinPath("d", "x"), std::string("d") + kNativeSeparator + "x");
}

// The bare ".flv" counts as a match, while "flv" is too short to hold the dot.
TEST(HasFlvExtension, AnyCaseOfTheLastFourBytes) {
  const struct {
    const char* name;
    bool flv;
  } cases[] = {
      {"a.flv", true},
      {"A.FLV", true},
      {"b.Flv", true},
      {".flv", true},
      {"flv", false},
      {"a.flv.bak", false},
      {"a.fl", false},
      {"a_flv", false},
      {"", false},
      {"\xE3\x81\x82.flv", true},  // あ in UTF-8
      {"\x83\x5C.flv", true},      // ソ in Shift-JIS, whose second byte is a backslash
  };
  for (const auto& c : cases) EXPECT_EQ(HasFlvExtension(c.name), c.flv) << c.name;
}

}  // namespace
