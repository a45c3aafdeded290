// Moving single paths to Wine's recycle bin, which lies on disk under XDG_DATA_HOME.
#include "engine/recycle_bin.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <string>
#include <vector>

#include "engine/desktop_trash.h"
#include "testing/engine_test_tree.h"
#include "testing/job_test_window.h"

namespace {

class RecyclePathTest : public ::testing::Test {
 protected:
  RecyclePathTest() {
    EXPECT_TRUE(MakeRecycleBin());
    EmptyTrash();
  }
  ~RecyclePathTest() override { EmptyTrash(); }
};

TEST_F(RecyclePathTest, MovesAFileAndAFolderWithUndoKept) {
  TestTree tree;
  std::string file = tree.AddFile("ソ\\表 clip.flv", "exit=3");
  std::string folder = tree.AddFolder("whole");
  tree.AddFile("whole\\inside.txt", "inside");
  EXPECT_TRUE(RecyclePath(file.c_str(), nullptr));
  EXPECT_TRUE(RecyclePath(folder.c_str(), nullptr));
  tree.Forget("whole\\inside.txt");
  tree.ExpectAfterJob({"ソ\\表 clip.flv", "whole"});
  EXPECT_EQ("inside\nbytes of whole\\inside.txt\n",
            ReadTextFile(TrashFilesFolder() + "\\whole\\inside.txt"));
  // Undo needs the record of where each came from.
  EXPECT_EQ(2u, ListFolder(TrashFilesFolder() + "\\..\\info").size());
}

// Windows deletes a relative path for good instead of recycling it, so it is refused outright.
TEST_F(RecyclePathTest, RefusesAPathThatIsNotFullyQualified) {
  TestTree tree;
  tree.AddFile("rel.flv", "exit=3");
  tree.AddFolder("sub");
  char previous[MAX_PATH];
  GetCurrentDirectoryA(sizeof(previous), previous);
  ASSERT_TRUE(SetCurrentDirectoryA(tree.root().c_str()));
  const char* const relatives[] = {"rel.flv", ".\\rel.flv", "sub\\..\\rel.flv", "Z:rel.flv", ""};
  for (const char* relative : relatives) {
    EXPECT_FALSE(RecyclePath(relative, nullptr)) << relative;
  }
  SetCurrentDirectoryA(previous);
  tree.ExpectAfterJob({});
}

// What a failed move left in the trash is removed, and only that: an entry that is new, named
// after the file, without a restore record, holding the file's first bytes.
TEST_F(RecyclePathTest, AFailedMovesPartialCopyAndNothingElseIsRemoved) {
  DesktopTrash trash = FindDesktopTrash();
  ASSERT_TRUE(trash.present) << "Wine's desktop trash";
  std::string files = TrashFilesFolder(), info = files + "\\..\\info";
  MakeFolders(files);
  MakeFolders(info);
  TestTree tree;
  std::string source = tree.AddFile("clip.flv", "exit=3");
  std::string bytes = ReadTextFile(source);
  WriteTextFile(files + "\\clip.flv.before", bytes.substr(0, 10));  // there before the move
  wchar_t wide[MAX_PATH];
  MultiByteToWideChar(CP_ACP, 0, source.c_str(), -1, wide, MAX_PATH);
  std::vector<std::wstring> before = TrashedFileNames(trash, wide);
  const struct {
    const char* name;
    std::string content;
    bool restoreRecord;
    bool removed;
  } entries[] = {
      {"clip.flv", bytes.substr(0, 12), false, true},           // the fragment
      {"clip-2.flv", bytes, false, true},                       // a whole copy under a taken name
      {"clip-3.flv", bytes.substr(0, 11) + "x", false, false},  // other bytes
      {"clip-4.flv", bytes.substr(0, 12), true, false},         // a finished move of another
      {"other.flv", bytes.substr(0, 12), false, false},         // named after another file
  };
  for (const auto& entry : entries) {
    WriteTextFile(files + "\\" + entry.name, entry.content);
    if (entry.restoreRecord) WriteTextFile(info + "\\" + entry.name + ".trashinfo", "[Trash Info]");
  }
  RemoveFragmentOfFailedMove(trash, before, wide);
  for (const auto& entry : entries) {
    EXPECT_EQ(!entry.removed, PathExists(files + "\\" + entry.name)) << entry.name;
  }
  EXPECT_EQ((std::vector<std::string>{"clip-3.flv", "clip-4.flv", "clip.flv.before", "other.flv"}),
            TrashedNames());
  EXPECT_EQ(bytes, ReadTextFile(source));

  // Once the file itself is gone, what is in the trash is all there is of it: it stays.
  WriteTextFile(files + "\\clip.flv", bytes.substr(0, 12));
  DeleteFileA(source.c_str());
  tree.Forget("clip.flv");
  RemoveFragmentOfFailedMove(trash, before, wide);
  EXPECT_TRUE(PathExists(files + "\\clip.flv"));
}

// Run alone with XDG_DATA_HOME naming a folder that does not exist: Wine then has no
// recycle bin and would delete for good. The move fails at once, asks nothing, and the file
// stays.
TEST(NoRecycleBinTest, NothingIsDeletedAndNothingIsAsked) {
  char dataHome[MAX_PATH] = {};
  ASSERT_NE(0u, GetEnvironmentVariableA("XDG_DATA_HOME", dataHome, sizeof(dataHome)));
  ASSERT_FALSE(PathExists(WindowsPathOf(dataHome)))
      << "this test needs a recycle bin that is not there";
  TestTree tree;
  std::string file = tree.AddFile("clip.flv", "exit=3");
  std::string folder = tree.AddFolder("empty");
  ForeignWindowWatch watch({});
  EXPECT_FALSE(RecyclePath(file.c_str(), nullptr));
  EXPECT_FALSE(RecyclePath(folder.c_str(), nullptr));
  EXPECT_EQ(std::vector<std::string>{}, watch.seen());
  tree.ExpectAfterJob({});
  EXPECT_TRUE(PathIsDirectoryA(folder.c_str()));
  EXPECT_FALSE(PathExists(WindowsPathOf(dataHome)));
}

// The same through a whole check job: the move counts as failed and the file stays.
TEST(NoRecycleBinTest, AScanCountsTheMoveAsFailed) {
  char dataHome[MAX_PATH] = {};
  ASSERT_NE(0u, GetEnvironmentVariableA("XDG_DATA_HOME", dataHome, sizeof(dataHome)));
  ASSERT_FALSE(PathExists(WindowsPathOf(dataHome)))
      << "this test needs a recycle bin that is not there";
  TempFolder scratch;
  AppContext context;
  PrepareCheckContext(context, scratch / "checker.log");
  JobTestWindow window(context);
  TestTree tree;
  tree.AddFile("clip.flv", "exit=3");
  lstrcpynA(context.folder, tree.root().c_str(), sizeof(context.folder));
  ForeignWindowWatch watch({window.window()});
  ASSERT_TRUE(RunJobAndPump(context));
  SetEnvironmentVariableA("FAKE_CHECKER_LOG", nullptr);
  EXPECT_EQ(std::vector<std::string>{}, watch.seen());
  EXPECT_EQ(1, context.deleteCount);
  EXPECT_EQ(1, context.failedCount);
  EXPECT_EQ("カウント=1 対象=1 削除=1 失敗=1", window.TextsOf(WindowText::kPaneZero).back());
  tree.ExpectAfterJob({});
}

// Run alone with XDG_DATA_HOME naming a folder of its own, on which each test mounts a bin on a
// file system of 256 KiB, 200 KB of it taken: a file of 1 MB cannot go there. Wine would copy
// part of it into the bin, then destroy it (or ask whether to, with yes the default).
class FullBinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!bin.mounted())
      GTEST_SKIP() << "NO FULL-BIN TEST: the bin could not be mounted: " << bin.whyNot();
    ASSERT_EQ(kEmptyTrashChecksums, bin.Contents());
  }

  // A faulty file of 1 MB (the stand-in checker reads its first line) and a folder beside the
  // tree that nothing may touch.
  std::string AddLargeFaultyFile(const std::string& relative) {
    std::string path = tree / relative;
    std::string bytes = "exit=3\n";
    for (unsigned i = 0; bytes.size() < 1024 * 1024; i++) bytes += std::to_string(i * 2654435761u);
    EXPECT_TRUE(WriteTextFile(path, bytes));
    return path;
  }

  FullRecycleBin bin;
  TempFolder tree;
  TempFolder beside;
};

TEST_F(FullBinTest, ALargeFileStaysAndNothingOfItIsInTheBin) {
  std::string file = AddLargeFaultyFile("clip.flv");
  WriteTextFile(beside / "other.flv", "exit=3\nbeside");
  std::string treeBefore = UnixTreeChecksums(tree.path());
  std::string besideBefore = UnixTreeChecksums(beside.path());
  ForeignWindowWatch watch({});
  EXPECT_FALSE(RecyclePath(file.c_str(), nullptr));
  EXPECT_EQ(std::vector<std::string>{}, watch.seen()) << "no question, no message";
  EXPECT_EQ(treeBefore, UnixTreeChecksums(tree.path()));
  EXPECT_EQ(besideBefore, UnixTreeChecksums(beside.path()));
  EXPECT_EQ(kEmptyTrashChecksums, bin.Contents()) << "no fragment, no restore record";
}

// The room is measured, not assumed away: a small file still goes, restore record and all.
TEST_F(FullBinTest, ASmallFileStillGoes) {
  std::string file = tree / "small.flv";
  WriteTextFile(file, "exit=3\nsmall");
  EXPECT_TRUE(RecyclePath(file.c_str(), nullptr));
  EXPECT_FALSE(PathExists(file));
  std::string contents = bin.Contents();
  EXPECT_NE(contents.find("f files/small.flv"), std::string::npos) << contents;
  EXPECT_NE(contents.find("f info/small.flv.trashinfo"), std::string::npos) << contents;
}

TEST_F(FullBinTest, AScanCountsTheLargeFileAsFailedAndLeavesIt) {
  TempFolder scratch;
  AppContext context;
  PrepareCheckContext(context, scratch / "checker.log");
  JobTestWindow window(context);
  MakeFolders(tree / "rec");
  AddLargeFaultyFile("rec\\clip.flv");
  WriteTextFile(tree / "rec\\sound.flv", "exit=0\nsound");
  WriteTextFile(beside / "other.flv", "exit=3\nbeside");
  std::string treeBefore = UnixTreeChecksums(tree.path());
  std::string besideBefore = UnixTreeChecksums(beside.path());
  lstrcpynA(context.folder, tree.path().c_str(), sizeof(context.folder));
  ForeignWindowWatch watch({window.window()});
  ASSERT_TRUE(RunJobAndPump(context));
  SetEnvironmentVariableA("FAKE_CHECKER_LOG", nullptr);
  EXPECT_EQ(std::vector<std::string>{}, watch.seen());
  EXPECT_EQ("カウント=2 対象=2 削除=1 失敗=1", window.TextsOf(WindowText::kPaneZero).back());
  EXPECT_EQ(treeBefore, UnixTreeChecksums(tree.path()));
  EXPECT_EQ(besideBefore, UnixTreeChecksums(beside.path()));
  EXPECT_EQ(kEmptyTrashChecksums, bin.Contents());
}

// A bin without one free block cannot take even an empty folder's restore record.
TEST_F(FullBinTest, TheSweepLeavesEveryFolderWhenTheBinHasNoRoomAtAll) {
  ASSERT_TRUE(bin.Fill());
  TempFolder scratch;
  AppContext context;
  PrepareCheckContext(context, scratch / "checker.log");
  context.jobKind = JobKind::SweepEmptyFolders;
  JobTestWindow window(context);
  MakeFolders(tree / "a\\b");
  MakeFolders(tree / "c");
  MakeFolders(beside / "d");
  std::string treeBefore = UnixTreeChecksums(tree.path());
  std::string besideBefore = UnixTreeChecksums(beside.path());
  lstrcpynA(context.folder, tree.path().c_str(), sizeof(context.folder));
  ForeignWindowWatch watch({window.window()});
  ASSERT_TRUE(RunJobAndPump(context));
  SetEnvironmentVariableA("FAKE_CHECKER_LOG", nullptr);
  EXPECT_EQ(std::vector<std::string>{}, watch.seen());
  EXPECT_EQ(treeBefore, UnixTreeChecksums(tree.path()));
  EXPECT_EQ(besideBefore, UnixTreeChecksums(beside.path()));
  EXPECT_EQ(kEmptyTrashChecksums, bin.Contents());
  ASSERT_TRUE(bin.Unfill());
}

}  // namespace
