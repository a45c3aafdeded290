// The one folder walk on trees made from Linux, which can hold names no Windows call can make.
#include "engine/folder_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "testing/engine_test_tree.h"
#include "testing/win_test_support.h"

namespace {

// Names in UTF-8, as Linux keeps them; each file asks for a faulty verdict.
void MakeEntries(const std::string& folder, const std::vector<std::string>& folders,
                 const std::vector<std::string>& files) {
  UnixEntries entries;
  entries.folders = folders;
  for (const std::string& name : files) entries.files.push_back({name, "exit=3"});
  ASSERT_TRUE(MakeUnixEntries(folder, entries));
}

// Every entry the platform lists, "." and ".." left out: proof that the names were made.
size_t RawEntryCount(const std::string& folder) {
  WCHAR pattern[MAX_PATH];
  MultiByteToWideChar(CP_ACP, 0, (folder + "\\*").c_str(), -1, pattern, MAX_PATH);
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern, &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  size_t count = 0;
  do {
    std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") ++count;
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return count;
}

std::vector<std::string> Walk(const std::string& dir, const char* pattern, const std::string& root,
                              const std::atomic<uint8_t>& stop,
                              ListedKinds kinds = ListedKinds::Both) {
  std::vector<std::string> seen;
  WalkRoot walkRoot;
  EXPECT_TRUE(PrepareWalkRoot(root.c_str(), walkRoot));
  bool listed = ForEachEntry(
      dir.c_str(), pattern, kinds, walkRoot, [&] { return stop.load() != 0; },
      [&](const FolderEntry& entry) {
        EXPECT_EQ(dir + "\\" + entry.name, entry.path);
        seen.push_back(std::string(entry.name) + (IsFolderEntry(entry) ? "\\" : ""));
      });
  EXPECT_TRUE(listed) << dir;
  std::sort(seen.begin(), seen.end());
  return seen;
}

TEST(ForEachEntry, HandsOnOnlyNamesWithAnExactFormThatNameOneEntry) {
  TempFolder tree;
  MakeEntries(tree.path(),
              {u8"x¥..¥..¥outside", u8"¥tmp¥outside2", u8"¥", u8"ソ", u8"表", "sub", u8"한국",
               "trail. ", "colon:dir"},
              {"plain.flv", u8"aéb.flv", "aeb.flv", u8"한.flv", "dup.flv ", "dup.flv", "dot.flv.",
               "what?.flv", "star*.flv", "back\\slash.flv", "meeting.flvnotes",
               "archive.flv_backup", u8"ソ.flv", "UPPER.FLV", u8"😀.flv"});
  ASSERT_EQ(24u, RawEntryCount(tree.path()));
  std::atomic<uint8_t> stop{0};
  EXPECT_EQ((std::vector<std::string>{"UPPER.FLV", "aeb.flv", "archive.flv_backup", "dup.flv",
                                      "meeting.flvnotes", "plain.flv", "sub\\", "ソ.flv", "ソ\\",
                                      "表\\"}),
            Walk(tree.path(), "*.*", tree.path(), stop));
  EXPECT_EQ((std::vector<std::string>{"UPPER.FLV", "aeb.flv", "dup.flv", "plain.flv", "ソ.flv"}),
            Walk(tree.path(), "*.flv", tree.path(), stop));
  EXPECT_EQ((std::vector<std::string>{"sub\\", "ソ\\", "表\\"}),
            Walk(tree.path(), "*.*", tree.path(), stop, ListedKinds::Folders));
  EXPECT_EQ((std::vector<std::string>{"UPPER.FLV", "aeb.flv", "archive.flv_backup", "dup.flv",
                                      "meeting.flvnotes", "plain.flv", "ソ.flv"}),
            Walk(tree.path(), "*.*", tree.path(), stop, ListedKinds::Files));
  // A folder below the root is walked the same way; the root still bounds it.
  MakeEntries(tree / "ソ", {}, {"in.flv", u8"¥.flv"});
  EXPECT_EQ((std::vector<std::string>{"in.flv"}), Walk(tree / "ソ", "*.flv", tree.path(), stop));
  stop = 1;
  EXPECT_EQ(std::vector<std::string>{}, Walk(tree.path(), "*.*", tree.path(), stop));
}

TEST(ForEachEntry, PassesOverLinksToFilesAndFolders) {
  TempFolder outside;
  ASSERT_TRUE(WriteTextFile(outside / "victim.flv", "exit=3\n"));
  TempFolder tree;
  ASSERT_TRUE(WriteTextFile(tree / "own.flv", "exit=3\n"));
  UnixEntries links;
  links.links = {{"link.flv", outside / "victim.flv"}, {"linkdir", outside.path()}};
  ASSERT_TRUE(MakeUnixEntries(tree.path(), links));
  ASSERT_TRUE(PathExists(tree / "link.flv"));
  // Wine shows the link to a folder as a reparse point (without a tag) and the link to
  // a file as the plain file it leads to: only where it leads gives it away.
  EXPECT_NE(0u, GetFileAttributesA((tree / "linkdir").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
  std::atomic<uint8_t> stop{0};
  EXPECT_EQ(std::vector<std::string>{"own.flv"}, Walk(tree.path(), "*.*", tree.path(), stop));
  RemoveUnixSymbolicLink(tree / "link.flv");
  RemoveUnixSymbolicLink(tree / "linkdir");
}

TEST(ForEachEntry, AFolderThatCannotBeListedIsReported) {
  TempFolder tree;
  std::atomic<uint8_t> stop{0};
  WalkRoot root;
  ASSERT_TRUE(PrepareWalkRoot(tree.path().c_str(), root));
  EXPECT_FALSE(ForEachEntry((tree / "missing").c_str(), "*.*", ListedKinds::Both, root,
                            [&] { return false; }, [](const FolderEntry&) { ADD_FAILURE(); }));
}

}  // namespace
