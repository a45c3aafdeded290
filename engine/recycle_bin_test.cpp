// Moving single paths to Wine's recycle bin, which lies on disk under XDG_DATA_HOME.
#include "engine/recycle_bin.h"

#include <gtest/gtest.h>
#include <process.h>
#include <shlwapi.h>

#include <atomic>
#include <string>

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

struct RecycleOnThread {
  std::string path;
  std::atomic<int> result{-1};  // -1 while running, then 0 or 1
};

void __cdecl RecycleThread(void* parameter) {
  auto* job = static_cast<RecycleOnThread*>(parameter);
  job->result.store(RecyclePath(job->path.c_str(), nullptr) ? 1 : 0);
}

// Run alone with XDG_DATA_HOME naming a folder that does not exist: Wine then has no
// recycle bin and would delete for good, reporting success. It must ask first, and
// while it asks the file is still there.
TEST(NoRecycleBinTest, NothingIsDeletedForGoodWithoutConsent) {
  char dataHome[MAX_PATH] = {};
  ASSERT_NE(0u, GetEnvironmentVariableA("XDG_DATA_HOME", dataHome, sizeof(dataHome)));
  ASSERT_FALSE(PathExists(WindowsPathOf(dataHome)))
      << "this test needs a recycle bin that is not there";
  TestTree tree;
  std::string file = tree.AddFile("clip.flv", "exit=3");

  RecycleOnThread job;
  job.path = file;
  ASSERT_NE(static_cast<uintptr_t>(-1), _beginthread(RecycleThread, 0, &job));
  bool fileWhileAsked = false;
  DialogAnswerer answerer([&](const DialogAnswerer::Seen&) {
    fileWhileAsked = PathExists(file);
    return IDNO;
  });
  ASSERT_TRUE(PumpUntil([&] {
    answerer.Tick();
    return job.result.load() != -1;
  }));
  EXPECT_EQ(1u, answerer.seen().size()) << "the shell asks before it deletes for good";
  EXPECT_TRUE(fileWhileAsked);
  EXPECT_EQ(0, job.result.load()) << "a declined deletion is a failure";
  tree.ExpectAfterJob({});
  EXPECT_FALSE(PathExists(WindowsPathOf(dataHome)));
}

}  // namespace

namespace {

// The same through a whole check job: the declined move counts as failed and the file stays.
TEST(NoRecycleBinTest, AScanCountsADeclinedMoveAsFailed) {
  char dataHome[MAX_PATH] = {};
  ASSERT_NE(0u, GetEnvironmentVariableA("XDG_DATA_HOME", dataHome, sizeof(dataHome)));
  ASSERT_FALSE(PathExists(WindowsPathOf(dataHome)))
      << "this test needs a recycle bin that is not there";
  TempFolder scratch;
  AppContext context;
  PrepareCheckContext(context, scratch / "checker.log");
  JobTestWindow window(context);
  TestTree tree;
  std::string file = tree.AddFile("clip.flv", "exit=3");
  lstrcpynA(context.folder, tree.root().c_str(), sizeof(context.folder));
  bool fileWhileAsked = false;
  DialogAnswerer answerer([&](const DialogAnswerer::Seen&) {
    fileWhileAsked = PathExists(file);
    return IDNO;
  });
  ASSERT_TRUE(RunJobAndPump(context, [&] { answerer.Tick(); }));
  SetEnvironmentVariableA("FAKE_CHECKER_LOG", nullptr);
  EXPECT_EQ(1u, answerer.seen().size());
  EXPECT_TRUE(fileWhileAsked);
  EXPECT_EQ(1, context.deleteCount);
  EXPECT_EQ(1, context.failedCount);
  EXPECT_EQ("カウント=1 対象=1 削除=1 失敗=1", window.TextsOf(WindowText::kPaneZero).back());
  tree.ExpectAfterJob({});
}

}  // namespace
