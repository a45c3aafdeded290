// The empty-folder sweep on real trees: deepest first, the root kept, Stop, and folders it must not
// touch.
#include "engine/empty_folder_sweep.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <memory>
#include <string>
#include <vector>

#include "testing/engine_test_tree.h"
#include "testing/job_test_window.h"

namespace {

// Gives each test an emptied recycle bin, a context with known counters and a window that records
// the texts the sweep writes. A test builds its tree, calls Sweep, then compares the recorded
// texts with the names in the bin and the folders left on disk.
class SweepEmptyFoldersTest : public ::testing::Test {
 protected:
  // EXPECT is used because the ASSERT macros cannot stand in a constructor. The bin is emptied
  // first, since TrashedNames would otherwise also report what an earlier test left.
  SweepEmptyFoldersTest() {
    EXPECT_TRUE(MakeRecycleBin());
    EmptyTrash();
    PrepareCheckContext(context, scratch / "checker.log");
    context.jobKind = JobKind::SweepEmptyFolders;
    // The sweep changes no counter.
    context.scannedCount = 11, context.targetCount = 12, context.deleteCount = 13,
    context.failedCount = 14;
    window = std::make_unique<JobTestWindow>(context);
  }
  ~SweepEmptyFoldersTest() override {
    window.reset();
    SetEnvironmentVariableA("FAKE_CHECKER_LOG", nullptr);
    EmptyTrash();
  }

  // Every counter starts with a different value, so a changed counter and two swapped ones both
  // show.
  void Sweep(const std::string& root) {
    SweepEmptyFolders(root.c_str(), context);
    EXPECT_EQ(11, context.scannedCount);
    EXPECT_EQ(12, context.targetCount);
    EXPECT_EQ(13, context.deleteCount);
    EXPECT_EQ(14, context.failedCount);
  }

  TempFolder scratch;
  AppContext context;
  std::unique_ptr<JobTestWindow> window;
};

// B is not empty at the start. The walk handles B's subfolders first and moves C, so B passes the
// emptiness test when the root's subfolders have their turn.
TEST_F(SweepEmptyFoldersTest, AChainGoesFromTheDeepestUpAndTheRootStays) {
  TestTree tree;
  std::string b = tree.AddFolder("B");
  std::string c = tree.AddFolder("B\\C");
  Sweep(tree.root());
  EXPECT_EQ((std::vector<std::string>{c, b}), window->TextsOf(WindowText::kPaneZero));
  EXPECT_EQ((std::vector<std::string>{"B", "C"}), TrashedNames());
  EXPECT_FALSE(PathExists(b));
  EXPECT_TRUE(PathIsDirectoryA(tree.root().c_str()));
}

TEST_F(SweepEmptyFoldersTest, AFolderWithAFileStaysItsEmptySubfolderGoes) {
  TestTree tree;
  std::string folder = tree.AddFolder("F");
  std::string empty = tree.AddFolder("F\\E");
  tree.AddFile("F\\keep.txt", "kept");
  // Hidden and system attributes must not hide a file from the emptiness test: H holds nothing
  // else and has to stay.
  std::string hidden = tree.AddFolder("H");
  std::string hiddenFile = tree.AddFile("H\\hidden.txt", "hidden");
  ASSERT_TRUE(
      SetFileAttributesA(hiddenFile.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  Sweep(tree.root());
  EXPECT_EQ(std::vector<std::string>{empty}, window->TextsOf(WindowText::kPaneZero));
  tree.ExpectAfterJob({"E"});
  EXPECT_TRUE(PathIsDirectoryA(folder.c_str()));
  EXPECT_TRUE(PathIsDirectoryA(hidden.c_str()));
  SetFileAttributesA(hiddenFile.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(SweepEmptyFoldersTest, TheRootIsNeverMoved) {
  TestTree empty;
  Sweep(empty.root());
  EXPECT_TRUE(window->TextsOf(WindowText::kPaneZero).empty())
      << "a sweep that finds nothing writes nothing";
  EXPECT_TRUE(PathIsDirectoryA(empty.root().c_str()));
  EXPECT_TRUE(TrashedNames().empty());

  // This root is empty once its one subfolder has gone, which still does not make it a candidate:
  // only subfolders are ever queued.
  TestTree becomesEmpty;
  std::string only = becomesEmpty.AddFolder("only");
  Sweep(becomesEmpty.root());
  EXPECT_EQ(std::vector<std::string>{only}, window->TextsOf(WindowText::kPaneZero));
  EXPECT_TRUE(PathIsDirectoryA(becomesEmpty.root().c_str()));
  EXPECT_EQ(std::vector<std::string>{"only"}, TrashedNames());
}

// Stop comes while Q's moves run: that loop ends, but nothing queued above Q moves.
TEST_F(SweepEmptyFoldersTest, StopDuringADeepSweepMovesNothingQueuedAbove) {
  TestTree tree;
  std::string p = tree.AddFolder("P");
  std::string a1 = tree.AddFolder("P\\A1");
  std::string e0 = tree.AddFolder("P\\A1\\E0");
  std::string q = tree.AddFolder("P\\Q");
  std::string e1 = tree.AddFolder("P\\Q\\E1");
  std::string e2 = tree.AddFolder("P\\Q\\E2");
  std::string z = tree.AddFolder("P\\Z");
  std::string y = tree.AddFolder("Y");
  // The expected texts depend on the listing order: A1 must come before Q for E0 to move before
  // the Stop, and Z after Q for its turn to fall after it.
  ASSERT_EQ((std::vector<std::string>{"A1", "Q", "Z"}), ListInListingOrder(p + "\\*.*"));
  ASSERT_EQ((std::vector<std::string>{"E1", "E2"}), ListInListingOrder(q + "\\*.*"));
  ASSERT_EQ((std::vector<std::string>{"P", "Y"}), ListInListingOrder(tree / "*.*"));
  window->onPaneZero = [&](const std::string& text) {
    // Set between the two emptiness tests for E1. The loop over Q's subfolders does not ask about
    // a Stop, so E1 and E2 both still move; the step for each folder does ask, so nothing above
    // them follows.
    if (text == e1) context.abortRequested.store(1);
  };
  Sweep(tree.root());
  EXPECT_EQ((std::vector<std::string>{e0, e1, e2}), window->TextsOf(WindowText::kPaneZero));
  EXPECT_EQ((std::vector<std::string>{"E0", "E1", "E2"}), TrashedNames());
  // A1 and Q are empty by now, Z and Y were from the start; only the Stop keeps them.
  for (const std::string& kept : {p, a1, q, z, y})
    EXPECT_TRUE(PathIsDirectoryA(kept.c_str())) << kept;
}

TEST_F(SweepEmptyFoldersTest, AFolderWhosePathWouldNotFitStays) {
  TempFolder base;
  // 253 bytes: "e" joins to 255, "longname" to 262.
  std::string root = base.path() + "\\" + std::string(253 - base.path().size() - 1, 'r');
  ASSERT_TRUE(MakeLongPathFolder(root));
  ASSERT_TRUE(MakeLongPathFolder(root + "\\e"));
  ASSERT_TRUE(MakeLongPathFolder(root + "\\longname"));
  Sweep(root);
  EXPECT_EQ(std::vector<std::string>{root + "\\e"}, window->TextsOf(WindowText::kPaneZero));
  EXPECT_EQ(std::vector<std::string>{"e"}, TrashedNames());
  EXPECT_TRUE(LongPathExists(root + "\\longname"));
  RemoveLongPathTree(root);
}

// A link to a folder is neither entered nor moved, even when it leads to an empty folder.
TEST_F(SweepEmptyFoldersTest, ALinkedFolderIsNeitherEnteredNorMoved) {
  TestTree outside;
  std::string outsideEmpty = outside.AddFolder("E");
  std::string emptyTarget = outside.AddFolder("emptytarget");
  TestTree tree;
  std::string real = tree.AddFolder("real");
  ASSERT_TRUE(MakeUnixSymbolicLink(outside.root(), tree / "link"));
  ASSERT_TRUE(MakeUnixSymbolicLink(emptyTarget, tree / "emptylink"));
  // holder contains only a link. That counts as content, so holder stays although the link's
  // target is empty.
  std::string holder = tree.AddFolder("holder");
  ASSERT_TRUE(MakeUnixSymbolicLink(emptyTarget, tree / "holder\\inner"));
  Sweep(tree.root());
  EXPECT_EQ(std::vector<std::string>{real}, window->TextsOf(WindowText::kPaneZero));
  EXPECT_EQ(std::vector<std::string>{"real"}, TrashedNames());
  for (const std::string& kept : {outsideEmpty, emptyTarget, tree / "link", tree / "emptylink",
                                  holder, tree / "holder\\inner"}) {
    EXPECT_TRUE(PathExists(kept)) << kept;
  }
  for (const char* link : {"link", "emptylink", "holder\\inner"})
    RemoveUnixSymbolicLink(tree / link);
}

// Empty folders whose names best-fit to separators would lead the moves out of the
// tree (x¥..¥..¥outside to the empty folder beside it, ¥ to the drive's root).
TEST_F(SweepEmptyFoldersTest, FoldersWithNamesThatLeaveTheTreeStayAndSoDoesTheFolderBesideIt) {
  TempFolder base;
  // tree and outside lie side by side, so x\..\..\outside below tree resolves to outside: the
  // first .. cancels x, the second leaves tree.
  std::string root = base / "tree", outside = base / "outside";
  ASSERT_TRUE(MakeFolders(root + "\\e"));
  ASSERT_TRUE(MakeFolders(outside + "\\inner"));
  UnixEntries entries;
  // The third name would lead to inner, which is empty and so would pass the emptiness test.
  // "trail " would be opened without its space, and 한 has no Shift-JIS form.
  entries.folders = {u8"x¥..¥..¥outside", u8"¥", u8"x¥..¥..¥outside¥inner", "trail ", u8"한"};
  entries.links = {{"linkdir", outside + "\\inner"}};
  ASSERT_TRUE(MakeUnixEntries(root, entries));
  std::string treeBefore = UnixTreeChecksums(root), outsideBefore = UnixTreeChecksums(outside);
  ASSERT_NE("", treeBefore);

  Sweep(root);

  EXPECT_EQ(std::vector<std::string>{root + "\\e"}, window->TextsOf(WindowText::kPaneZero));
  EXPECT_EQ(std::vector<std::string>{"e"}, TrashedNames());
  EXPECT_EQ(outsideBefore, UnixTreeChecksums(outside));
  EXPECT_EQ(ChecksumsWithout(treeBefore, {"e"}), UnixTreeChecksums(root)) << "only e has gone";
  RemoveUnixSymbolicLink(root + "\\linkdir");
}

// The bin's own empty folders and the volume's stay, at any depth and in any case; so does
// everything inside them, and chosen itself the bin is not swept.
TEST_F(SweepEmptyFoldersTest, TheRecycleBinAndTheSystemsFoldersAreNeverSwept) {
  TempFolder base;
  std::string root = base / "drive", outside = base / "outside";
  ASSERT_TRUE(MakeFolders(root));
  ASSERT_TRUE(MakeFolders(outside + "\\empty"));
  UnixEntries entries;
  // Two bins whose names differ only in case lie side by side here, which needs a file system that
  // tells case apart. gone/empty is the ordinary pair that must still go, the inner folder first.
  entries.folders = {"$Recycle.Bin/S-1-5-21/empty",         "$RECYCLE.BIN",
                     "System Volume Information",           "sub/recycler/empty",
                     "sub/System Volume Information/empty", "gone/empty"};
  entries.files = {{"$Recycle.Bin/S-1-5-21/$RAB12CD.flv", "exit=3"}};
  ASSERT_TRUE(MakeUnixEntries(root, entries));
  std::string treeBefore = UnixTreeChecksums(root), outsideBefore = UnixTreeChecksums(outside);

  Sweep(root);
  EXPECT_EQ((std::vector<std::string>{"empty", "gone"}), TrashedNames());
  EXPECT_EQ(ChecksumsWithout(treeBefore, {"gone", "gone/empty"}), UnixTreeChecksums(root));

  // Starting inside a bin must do nothing. The trash is not emptied in between, so its list of
  // names has to stay as it was.
  Sweep(root + "\\$Recycle.Bin");
  Sweep(root + "\\sub\\recycler");
  EXPECT_EQ((std::vector<std::string>{"empty", "gone"}), TrashedNames());
  EXPECT_EQ(ChecksumsWithout(treeBefore, {"gone", "gone/empty"}), UnixTreeChecksums(root));
  EXPECT_EQ(outsideBefore, UnixTreeChecksums(outside));
}

// A writer that puts a file into a folder while the sweep announces it: the
// emptiness is tested again right before the move, and the folder stays.
TEST_F(SweepEmptyFoldersTest, AFolderFilledJustBeforeItsMoveStays) {
  TestTree tree;
  std::string filled = tree.AddFolder("filled");
  std::string other = tree.AddFolder("other");
  // The text arrives after the first emptiness test has passed and before the second, so the write
  // falls exactly into the gap that the second test covers.
  window->onPaneZero = [&](const std::string& text) {
    if (text == filled) WriteTextFile(filled + "\\new.flv", "recording\n");
  };
  Sweep(tree.root());
  EXPECT_EQ((std::vector<std::string>{filled, other}), window->TextsOf(WindowText::kPaneZero));
  EXPECT_EQ(std::vector<std::string>{"other"}, TrashedNames());
  EXPECT_EQ("recording\n", ReadTextFile(filled + "\\new.flv"));
}

}  // namespace
