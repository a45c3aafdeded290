// Path clean-up for history entries, the list update, the menu, centring and tool parameters.
#include "ui/folder_history_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ui/control_ids.h"

namespace {

// Tests the history's path, list, menu, centring and parameter rules without a window or a disk.
// The path functions edit their argument in place, so each input is first copied into a 260-byte
// buffer, here or in the test itself. Two things take the place of the system: existingFiles,
// which a test must fill before IsKnownFile is asked, and FakeList, which AddToHistoryList reaches
// through the functions that OpsFor sets up. Several tests are tables of cases run by one loop, so
// a new case is one more line.
std::string Apply(void (*operation)(char*), const char* path) {
  char buffer[260];
  std::strcpy(buffer, path);
  operation(buffer);
  return buffer;
}

TEST(PathOperations, KeepRootsAndShiftJisTrailBytes) {
  // Each path is paired with the results of three separate operations, none fed by another. For
  // "D:\video\" the last separator is at offset 8, so removing the last component cuts there and
  // leaves "D:\video". For "D:\video" the cut stays at 3, just after the root's backslash, and
  // leaves "D:\".
  const struct {
    const char* path;
    const char* lastComponent;
    const char* withoutLast;
    const char* withoutBackslash;
  } cases[] = {
      {"D:\\video\\a.flv", "a.flv", "D:\\video", "D:\\video\\a.flv"},
      {"D:\\video\\", "video\\", "D:\\video", "D:\\video"},
      {"D:\\video", "video", "D:\\", "D:\\video"},
      {"D:\\a.flv", "a.flv", "D:\\", "D:\\a.flv"},
      {"D:\\", "D:\\", "D:\\", "D:\\"},
      {"a.flv", "a.flv", "", "a.flv"},
      {"\\a", "a", "\\", "\\a"},
      {"\\\\server\\share\\a", "a", "\\\\server\\share", "\\\\server\\share\\a"},
      // "ソ" and "表" end in 0x5C, which is no separator.
      {"D:\\ソ", "ソ", "D:\\", "D:\\ソ"},
      {"D:\\ソ\\表", "表", "D:\\ソ", "D:\\ソ\\表"},
      {"D:\\ソ\\", "ソ\\", "D:\\ソ", "D:\\ソ"},
      {"D:\\表\\a.flv", "a.flv", "D:\\表", "D:\\表\\a.flv"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.lastComponent, FindLastComponent(c.path)) << c.path;
    // Apply returns a std::string, so EXPECT_EQ compares the text and not two pointers.
    EXPECT_EQ(c.withoutLast, Apply(RemoveLastComponent, c.path)) << c.path;
    EXPECT_EQ(c.withoutBackslash, Apply(RemoveTrailingBackslash, c.path)) << c.path;
  }
}

// Global because FileQuery is a plain function pointer and cannot carry a captured set.
std::set<std::string> existingFiles;
bool IsKnownFile(const char* path) { return existingFiles.count(path) != 0; }

TEST(CleanCommandLineFolder, DropsWildcardAndFileName) {
  existingFiles = {"D:\\video\\a.flv", "D:\\ソ\\b.flv"};
  // The wildcard is removed first, and the file check then sees what is left: "D:\video\*.*"
  // becomes "D:\video", which is not in existingFiles and so stays. Only the exact component "*.*"
  // counts, so a trailing space or "*.flv" leaves the path alone.
  const struct {
    const char* given;
    const char* cleaned;
  } cases[] = {
      {"D:\\video\\*.*", "D:\\video"},
      {"D:\\video\\*.* ", "D:\\video\\*.* "},
      {"D:\\video\\*.flv", "D:\\video\\*.flv"},
      {"D:\\*.*", "D:\\"},
      {"D:\\video\\a.flv", "D:\\video"},               // an existing file
      {"D:\\video\\gone.flv", "D:\\video\\gone.flv"},  // does not exist: unchanged
      {"D:\\video\\", "D:\\video\\"},                  // a trailing backslash stays
      {"D:\\video", "D:\\video"},
      {"D:\\ソ\\b.flv", "D:\\ソ"},
      {"D:\\ソ", "D:\\ソ"},
  };
  for (const auto& c : cases) {
    char folder[260];
    std::strcpy(folder, c.given);
    CleanCommandLineFolder(folder, IsKnownFile);
    EXPECT_STREQ(c.cleaned, folder) << c.given;
  }
}

TEST(CleanDroppedPath, AFileBecomesItsFolder) {
  // Whether the item is a file is passed in as a flag, so a path that is not a file comes back
  // unchanged, even one that looks like a file name.
  const struct {
    const char* dropped;
    bool isFile;
    const char* added;
  } cases[] = {
      {"D:\\video\\a.flv", true, "D:\\video"},
      {"D:\\video", false, "D:\\video"},
      {"D:\\a.flv", true, "D:\\"},  // the root keeps its backslash
      {"D:\\ソ\\a.flv", true, "D:\\ソ"},
      {"D:\\missing\\a.flv", false, "D:\\missing\\a.flv"},
  };
  for (const auto& c : cases) {
    char path[260];
    std::strcpy(path, c.dropped);
    CleanDroppedPath(path, c.isFile);
    EXPECT_STREQ(c.added, path) << c.dropped;
  }
}

// The list as a vector, matched ignoring ASCII case as the combo box would.
struct FakeList {
  std::vector<std::string> entries;
  // Stays -1 until selectTop runs, so the test can tell that the top entry really was selected.
  int selected = -1;
};

// Takes a copy, so the stored entries keep their own spelling. Bytes outside A to Z pass
// unchanged.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
  return text;
}

// The lambdas capture nothing, which lets them convert to the plain function pointers of
// HistoryListOps; the list travels as the void pointer instead. The ops point to the caller's
// list, so it must outlive them.
HistoryListOps OpsFor(FakeList& list) {
  HistoryListOps ops;
  ops.list = &list;
  ops.findExact = [](void* l, const char* text) {
    auto& entries = static_cast<FakeList*>(l)->entries;
    for (size_t i = 0; i < entries.size(); ++i) {
      // The cast makes both returns an int, as the lambda's return type is deduced and must agree
      // with the -1 below.
      if (Lower(entries[i]) == Lower(text)) return static_cast<int>(i);
    }
    return -1;
  };
  ops.remove = [](void* l, int index) {
    auto& entries = static_cast<FakeList*>(l)->entries;
    entries.erase(entries.begin() + index);
  };
  ops.insertAtTop = [](void* l, const char* text) {
    auto& entries = static_cast<FakeList*>(l)->entries;
    entries.insert(entries.begin(), text);
  };
  ops.selectTop = [](void* l) { static_cast<FakeList*>(l)->selected = 0; };
  return ops;
}

TEST(AddToHistoryList, NewestOnTopNoDuplicatesIgnoringCase) {
  FakeList list;
  HistoryListOps ops = OpsFor(list);
  for (const char* folder : {"D:\\A", "D:\\B", "D:\\C"}) AddToHistoryList(ops, folder);
  EXPECT_EQ((std::vector<std::string>{"D:\\C", "D:\\B", "D:\\A"}), list.entries);
  EXPECT_EQ(0, list.selected);

  // Matches "D:\A" at index 2, which is erased before the new text goes in on top. The count stays
  // at three and the newer spelling wins.
  AddToHistoryList(ops, "d:\\a");
  EXPECT_EQ((std::vector<std::string>{"d:\\a", "D:\\C", "D:\\B"}), list.entries);

  AddToHistoryList(ops, "");  // treated like any other text
  EXPECT_EQ(4u, list.entries.size());
  EXPECT_EQ("", list.entries[0]);
}

TEST(ComposeHistoryMenu, ToolEntriesOnlyWithTheirPaths) {
  // The first four entries do not depend on a tool, so the count runs from 4 with neither path to
  // 6 with both.
  const struct {
    bool dedup;
    bool resize;
    std::vector<int> ids;  // 0 stands for the separator
  } cases[] = {
      {true, true, {1033, 0, 1034, 1050, 1036, 1039}},
      {false, true, {1033, 0, 1034, 1050, 1039}},
      {true, false, {1033, 0, 1034, 1050, 1036}},
      {false, false, {1033, 0, 1034, 1050}},
  };
  for (const auto& c : cases) {
    const HistoryMenuEntry* shown[6] = {};
    int count = ComposeHistoryMenu(c.dedup, c.resize, shown);
    std::vector<int> ids;
    // The separator is recognised by its null text, the same sign the menu code goes by.
    for (int i = 0; i < count; ++i) ids.push_back(shown[i]->text ? shown[i]->id : 0);
    EXPECT_EQ(c.ids, ids);
  }
  EXPECT_STREQ("フォルダ", kHistoryMenu[0].text);
  EXPECT_EQ(nullptr, kHistoryMenu[1].text);
  EXPECT_STREQ("開く", kHistoryMenu[2].text);
  EXPECT_STREQ("親開く", kHistoryMenu[3].text);
  EXPECT_STREQ("重複ファイル削除開く", kHistoryMenu[4].text);
  EXPECT_STREQ("Flvリサイズ開く", kHistoryMenu[5].text);
}

TEST(CenteredOrigin, HalvesTruncateTowardZero) {
  EXPECT_EQ(320, CenteredOrigin(1280, 1024, 640, 481).x);
  // Each half is truncated before the subtraction. Halving the difference instead would give 543 /
  // 2 = 271.
  EXPECT_EQ(272, CenteredOrigin(1280, 1024, 640, 481).y);        // 512 - 240
  EXPECT_EQ(639 - 150, CenteredOrigin(1279, 1023, 301, 300).x);  // 639 - 150
  EXPECT_EQ(511 - 150, CenteredOrigin(1279, 1023, 301, 300).y);
  PixelPoint larger = CenteredOrigin(800, 600, 1001, 1001);
  EXPECT_EQ(400 - 500, larger.x);  // a window larger than the screen starts off screen
  EXPECT_EQ(300 - 500, larger.y);
}

TEST(BuildToolParameters, QuotedSoTheToolReadsTheFolderBack) {
  // A trailing backslash is dropped unless it belongs to a root, so the first two folders give the
  // same parameters. Only a backslash that remains before the closing quote is doubled.
  const struct {
    std::string folder;
    const char* parameters;
  } cases[] = {
      {"D:\\my video", "\"D:\\my video\" 1"},
      {"D:\\my video\\", "\"D:\\my video\" 1"},
      {"D:\\", "\"D:\\\\\" 1"},    // the root's backslash is doubled before the quote
      {"D:\\ソ", "\"D:\\ソ\" 1"},  // 83 5C is no backslash
      {"D:\\ソ\\", "\"D:\\ソ\" 1"},
      {"D:\\a -x", "\"D:\\a -x\" 1"},
  };
  for (const auto& c : cases) {
    char out[260];
    ASSERT_TRUE(BuildToolParameters(c.folder.c_str(), out, sizeof(out))) << c.folder;
    EXPECT_STREQ(c.parameters, out) << c.folder;
  }
}

TEST(BuildToolParameters, RefusesWhatDoesNotFit) {
  // 255 bytes + two quotes + " 1" = 259: fits; one more byte does not.
  std::string fits = "D:\\" + std::string(252, 'f');
  // 256 bytes plus the four added ones make 260, which leaves no room for the terminating null in
  // out.
  std::string tooLong = fits + "g";
  char out[260] = "stale";
  EXPECT_TRUE(BuildToolParameters(fits.c_str(), out, sizeof(out)));
  EXPECT_EQ(259u, std::strlen(out));
  // Uses the same buffer again on purpose: it still holds the 259 characters of the call before,
  // and a refusal must leave it empty, not stale or cut short.
  EXPECT_FALSE(BuildToolParameters(tooLong.c_str(), out, sizeof(out)));
  EXPECT_STREQ("", out);
}

}  // namespace
