// The tree walk on real folders under Wine: its two orders, its Stop, and the listing's rules
// applied at every depth.
#include "engine/tree_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/engine_test_tree.h"
#include "testing/win_test_support.h"

namespace {

// Builds small folder trees, walks them with WalkTree and compares what the visitor was handed.
// WalkAll prepares a root, runs the walk and copies each WalkedFolder into a Visit, because the
// vectors a WalkedFolder refers to are locals of the walk and do not outlast it. PathsOf and
// PositionOf turn the visits into paths and positions to compare. The test of a Stop calls
// WalkTree itself, since its visitor has to change the flag that the stop test reads.
struct Visit {
  std::string path;
  std::vector<std::string> subfolders;
  std::vector<std::string> overlong;
  bool listed;
};

// dir and rootPath are separate so that a walk can start below its root, even on a folder that
// does not exist. The root is checked with EXPECT because gtest's ASSERT macros do not compile in
// a function that returns a value.
std::vector<Visit> WalkAll(
    const std::string& dir, const std::string& rootPath, WalkOrder order,
    bool intoSubfolders = true, const StopTest& stopped = [] { return false; }) {
  WalkRoot root;
  EXPECT_TRUE(PrepareWalkRoot(rootPath.c_str(), root));
  std::vector<Visit> visits;
  WalkTree(dir.c_str(), root, order, intoSubfolders, stopped, [&](const WalkedFolder& folder) {
    visits.push_back({folder.path, folder.subfolders, folder.overlongSubfolders, folder.listed});
  });
  return visits;
}

std::vector<std::string> PathsOf(const std::vector<Visit>& visits) {
  std::vector<std::string> paths;
  for (const Visit& visit : visits) paths.push_back(visit.path);
  return paths;
}

size_t PositionOf(const std::vector<Visit>& visits, const std::string& path) {
  for (size_t i = 0; i < visits.size(); ++i) {
    if (visits[i].path == path) return i;
  }
  ADD_FAILURE() << "never visited: " << path;
  return visits.size();
}

TEST(WalkTree, FolderFirstComesBeforeItsSubfoldersAndSubfoldersFirstAfter) {
  TempFolder tree;
  UnixEntries entries;
  entries.folders = {"a/deep/deeper", "b", u8"ソ/c"};
  ASSERT_TRUE(MakeUnixEntries(tree.path(), entries));
  const std::string a = tree / "a", deep = tree / "a\\deep", deeper = tree / "a\\deep\\deeper";
  // In code page 932 the name of so is the bytes 0x83 0x5C, and 0x5C is also the backslash: code
  // that looks for separators byte by byte would cut the name in two.
  const std::string b = tree / "b", so = tree / "\x83\x5c", c = tree / "\x83\x5c\\c";
  const std::pair<std::string, std::string> parentAndChild[] = {
      {tree.path(), a}, {a, deep}, {deep, deeper}, {tree.path(), b}, {tree.path(), so}, {so, c}};
  std::vector<std::string> all = {tree.path(), a, deep, deeper, b, so, c};
  std::sort(all.begin(), all.end());

  for (WalkOrder order : {WalkOrder::FolderFirst, WalkOrder::SubfoldersFirst}) {
    std::vector<Visit> visits = WalkAll(tree.path(), tree.path(), order);
    std::vector<std::string> paths = PathsOf(visits);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(all, paths);  // each folder once, the one behind the 0x5C trail byte included
    for (const auto& pair : parentAndChild) {
      bool parentFirst = PositionOf(visits, pair.first) < PositionOf(visits, pair.second);
      EXPECT_EQ(order == WalkOrder::FolderFirst, parentFirst) << pair.first << " " << pair.second;
    }
    // Depth first: a subtree is walked whole before its sibling is entered.
    size_t positionOfB = PositionOf(visits, b), positionOfSo = PositionOf(visits, so);
    // Two conditions must agree: b before so, and c after b, which puts c on the same side of b as
    // its parent. With so, c, b at 1, 2, 3 both are false; with so, b, c at 1, 2, 3 they differ
    // and the test fails.
    EXPECT_EQ(positionOfB<positionOfSo, PositionOf(visits, c)> positionOfB);
    const Visit& ofSo = visits[PositionOf(visits, so)];
    EXPECT_EQ(std::vector<std::string>{c}, ofSo.subfolders);
    EXPECT_TRUE(ofSo.listed);
  }
}

TEST(WalkTree, EntersOnlyWhatTheListingHandsOn) {
  TempFolder outside;
  UnixEntries away;
  away.folders = {"away"};
  ASSERT_TRUE(MakeUnixEntries(outside.path(), away));
  TempFolder tree;
  UnixEntries entries;
  entries.folders = {"kept/in", "$RECYCLE.BIN/old", "System Volume Information/x", u8"한국/y",
                     u8"x¥..¥..¥outside"};
  entries.links = {{"linkdir", outside.path()}, {"inner link", tree / "kept"}};
  ASSERT_TRUE(MakeUnixEntries(tree.path(), entries));
  // Wine cannot make a junction; it shows a Linux link to a folder as one, a reparse point
  // without a tag, and this one leads out of the tree.
  EXPECT_NE(0u, GetFileAttributesA((tree / "linkdir").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
  // The folders behind both links can be reached by path, so their absence from the visits comes
  // from the walk and not from a broken link.
  ASSERT_TRUE(PathExists(tree / "linkdir\\away"));
  ASSERT_TRUE(PathExists(tree / "inner link\\in"));

  std::vector<Visit> visits = WalkAll(tree.path(), tree.path(), WalkOrder::FolderFirst);
  EXPECT_EQ((std::vector<std::string>{tree.path(), tree / "kept", tree / "kept\\in"}),
            PathsOf(visits));
  EXPECT_EQ(std::vector<std::string>{tree / "kept"}, visits[0].subfolders);

  RemoveUnixSymbolicLink(tree / "linkdir");
  RemoveUnixSymbolicLink(tree / "inner link");
}

TEST(WalkTree, AStopEntersNoFurtherFolderButFinishesTheOnesEntered) {
  TempFolder tree;
  UnixEntries entries;
  entries.folders = {"a/deep", "b/deep"};
  ASSERT_TRUE(MakeUnixEntries(tree.path(), entries));
  WalkRoot root;
  ASSERT_TRUE(PrepareWalkRoot(tree.path().c_str(), root));
  bool stop = false;
  std::vector<std::string> visited;
  // The first folder done stops the walk: its parent and the root are still handed over.
  WalkTree(
      tree.path().c_str(), root, WalkOrder::SubfoldersFirst, true, [&] { return stop; },
      [&](const WalkedFolder& folder) {
        visited.push_back(folder.path);
        stop = true;
      });
  // If a is listed first, the visits are a\deep, a and the tree: the stop set in a\deep ends both
  // open listings, so b is never entered. The checks hold whichever of a and b comes first.
  ASSERT_EQ(3u, visited.size());
  EXPECT_EQ(visited[1] + "\\deep", visited[0]);
  EXPECT_EQ(tree.path(), visited[2]);

  visited.clear();
  stop = false;
  WalkTree(
      tree.path().c_str(), root, WalkOrder::FolderFirst, true, [&] { return stop; },
      [&](const WalkedFolder& folder) {
        visited.push_back(folder.path);
        stop = true;
      });
  // The tree's own visit sets the stop, and the loop over its subfolders tests it before entering
  // the first.
  EXPECT_EQ(std::vector<std::string>{tree.path()}, visited);
}

TEST(WalkTree, OneFolderAloneAndAFolderThatCannotBeListed) {
  TempFolder tree;
  UnixEntries entries;
  entries.folders = {"sub"};
  ASSERT_TRUE(MakeUnixEntries(tree.path(), entries));
  // Without intoSubfolders nothing is listed, so listed keeps its default of true and sub goes
  // unreported.
  std::vector<Visit> alone = WalkAll(tree.path(), tree.path(), WalkOrder::FolderFirst, false);
  ASSERT_EQ(1u, alone.size());
  EXPECT_EQ(tree.path(), alone[0].path);
  EXPECT_TRUE(alone[0].listed);
  EXPECT_TRUE(alone[0].subfolders.empty());

  std::vector<Visit> missing = WalkAll(tree / "missing", tree.path(), WalkOrder::SubfoldersFirst);
  ASSERT_EQ(1u, missing.size());
  EXPECT_EQ(tree / "missing", missing[0].path);
  EXPECT_FALSE(missing[0].listed);
}

TEST(WalkTree, ASubfolderTooLongToNameIsReportedNotEntered) {
  TempFolder tree;
  // Each level adds 121 characters with its separator. The first still fits a path buffer; the
  // second, 242 beyond the tree's path, does not, so it is reported by name and the third is never
  // seen.
  const std::string longName(120, 'n');
  UnixEntries entries;
  entries.folders = {longName + "/" + longName + "/" + longName};
  ASSERT_TRUE(MakeUnixEntries(tree.path(), entries));
  std::vector<Visit> visits = WalkAll(tree.path(), tree.path(), WalkOrder::FolderFirst);
  ASSERT_EQ(2u, visits.size());
  EXPECT_EQ(tree / longName, visits[1].path);
  EXPECT_TRUE(visits[1].subfolders.empty());
  EXPECT_EQ(std::vector<std::string>{longName}, visits[1].overlong);
}

}  // namespace
