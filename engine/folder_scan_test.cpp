// The folder scan on real trees: the walk, the verdicts, the counters, Stop, and paths that must
// not be acted on.
#include "engine/folder_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "testing/engine_test_tree.h"
#include "testing/job_test_window.h"

namespace {

std::string ProgressLine(int scanned, int target, int deleted, const std::string& path) {
  return "カウント=" + std::to_string(scanned) + " 対象=" + std::to_string(target) +
         " 削除=" + std::to_string(deleted) + " " + path;
}

std::string Summary(int scanned, int target, int deleted, int failed) {
  return "カウント=" + std::to_string(scanned) + " 対象=" + std::to_string(target) +
         " 削除=" + std::to_string(deleted) + " 失敗=" + std::to_string(failed);
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

class ScanFolderTest : public ::testing::Test {
 protected:
  ScanFolderTest() {
    EXPECT_TRUE(MakeRecycleBin());
    EmptyTrash();
    PrepareCheckContext(context, log);
    window = std::make_unique<JobTestWindow>(context);
  }
  ~ScanFolderTest() override {
    window.reset();
    SetEnvironmentVariableA("FAKE_CHECKER_LOG", nullptr);
    EmptyTrash();
  }

  void ExpectCounts(int scanned, int target, int deleted, int failed) {
    EXPECT_EQ(scanned, context.scannedCount);
    EXPECT_EQ(target, context.targetCount);
    EXPECT_EQ(deleted, context.deleteCount);
    EXPECT_EQ(failed, context.failedCount);
  }

  TempFolder scratch;
  std::string log = scratch / "checker.log";
  AppContext context;
  std::unique_ptr<JobTestWindow> window;
};

TEST_F(ScanFolderTest, WalksPostOrderAndEmptiesEachFolderBeforeTheNextIsChecked) {
  TestTree tree;
  std::string a = tree.root();
  std::string b = tree.AddFolder("B"), c = tree.AddFolder("C"), d = tree.AddFolder("B\\D");
  std::string d1 = tree.AddFile("B\\D\\d1.flv", "exit=3");
  std::string d2 = tree.AddFile("B\\D\\d2.flv", "exit=0");
  std::string b1 = tree.AddFile("B\\b1.flv", "exit=3");
  std::string c1 = tree.AddFile("C\\c1.flv", "exit=0");
  std::string a1 = tree.AddFile("a1.flv", "exit=3");
  std::vector<std::string> subfolders = ListInListingOrder(a + "\\*.*");
  subfolders.erase(std::remove(subfolders.begin(), subfolders.end(), "a1.flv"), subfolders.end());
  ASSERT_EQ((std::vector<std::string>{"B", "C"}), subfolders);
  ASSERT_EQ((std::vector<std::string>{"d1.flv", "d2.flv"}), ListInListingOrder(d + "\\*.flv"));

  struct Snapshot {
    std::vector<std::string> trashed;
    std::vector<std::string> checked;
  };
  std::vector<Snapshot> snapshots;
  window->onPaneZero = [&](const std::string&) {
    snapshots.push_back({TrashedNames(), CheckedFiles(log)});
  };
  ScanFolder(a.c_str(), context);

  EXPECT_EQ(
      (std::vector<std::string>{d, ProgressLine(1, 1, 1, d1), d1, b, ProgressLine(3, 3, 2, b1), b1,
                                c, a, ProgressLine(5, 5, 3, a1), a1}),
      window->TextsOf(WindowText::kPaneZero));
  ASSERT_EQ(10u, snapshots.size());
  // D's file is announced before its move and is in the bin before B's first check.
  EXPECT_EQ(std::vector<std::string>{}, snapshots[2].trashed);
  EXPECT_EQ((std::vector<std::string>{"d1.flv"}), snapshots[3].trashed);
  EXPECT_EQ((std::vector<std::string>{d1, d2}), snapshots[3].checked);
  EXPECT_EQ((std::vector<std::string>{"b1.flv", "d1.flv"}), snapshots[6].trashed);
  EXPECT_EQ((std::vector<std::string>{d1, d2, b1, c1, a1}), CheckedFiles(log));
  ExpectCounts(5, 5, 3, 0);
  tree.ExpectAfterJob({"B\\D\\d1.flv", "B\\b1.flv", "a1.flv"});
}

TEST_F(ScanFolderTest, TakesNamesAsTheListingGivesThem) {
  TestTree tree;
  std::string so = tree.AddFolder("ソ");
  std::string spaced = tree.AddFile("ソ\\表 my clip.flv", "exit=3");
  std::string hyo = tree.AddFile("表\\ソ.flv", "exit=3");
  std::string upper = tree.AddFile("X.FLV", "exit=3");
  std::string clipFolder = tree.AddFolder("clip.flv");
  std::string inner = tree.AddFile("clip.flv\\inner.flv", "exit=3");
  std::string sound = tree.AddFile("folder with spaces\\a b.flv", "exit=0");
  tree.AddFile("notes.txt", "exit=3");
  tree.AddFile("clip.flv.bak", "exit=3");

  ScanFolder(tree.root().c_str(), context);

  EXPECT_EQ(Sorted({spaced, hyo, upper, inner, sound}), Sorted(CheckedFiles(log)));
  // The folder clip.flv is entered and announced, never counted as a file.
  std::vector<std::string> pane = window->TextsOf(WindowText::kPaneZero);
  auto rootAt = std::find(pane.begin(), pane.end(), tree.root());
  EXPECT_LT(std::find(pane.begin(), pane.end(), clipFolder), rootAt);
  EXPECT_LT(std::find(pane.begin(), pane.end(), so), rootAt);
  EXPECT_NE(pane.end(), rootAt);
  ExpectCounts(5, 5, 4, 0);
  tree.ExpectAfterJob({"ソ\\表 my clip.flv", "表\\ソ.flv", "X.FLV", "clip.flv\\inner.flv"});
}

TEST_F(ScanFolderTest, WithoutSubfoldersOnlyTheFoldersOwnFilesAreChecked) {
  TestTree tree;
  tree.AddFile("sub\\s.flv", "exit=3");
  std::string own = tree.AddFile("own.flv", "exit=0");
  context.includeSubfolders = 0;
  ScanFolder(tree.root().c_str(), context);
  EXPECT_EQ(std::vector<std::string>{own}, CheckedFiles(log));
  EXPECT_EQ(std::vector<std::string>{tree.root()}, window->TextsOf(WindowText::kPaneZero));
  ExpectCounts(1, 1, 0, 0);
  tree.ExpectAfterJob({});
}

TEST_F(ScanFolderTest, AFileWrittenAtTheCutoffIsCheckedOneTickEarlierOnlyCounted) {
  const ULONGLONG cutoff = 129749472000000000ULL;  // some midnight; only its neighbours matter
  const struct {
    DateFilter filter;
    std::vector<std::string> checked;
    std::vector<std::string> trashed;
  } cases[] = {
      {DateFilter::Today, {"at.flv", "later.flv"}, {"at.flv"}},
      {DateFilter::SincePreviousDay, {"at.flv", "later.flv"}, {"at.flv"}},
      {DateFilter::All, {"at.flv", "earlier.flv", "later.flv"}, {"at.flv", "earlier.flv"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.filter));
    EmptyTrash();
    DeleteFileA(log.c_str());
    TestTree tree;
    const struct {
      const char* name;
      const char* firstLine;
      ULONGLONG writeTime;
    } files[] = {{"at.flv", "exit=3", cutoff},
                 {"earlier.flv", "exit=3", cutoff - 1},
                 {"later.flv", "exit=0", cutoff + 1}};
    for (const auto& file : files) {
      std::string path = tree.AddFile(file.name, file.firstLine);
      ASSERT_TRUE(SetWriteTime(path, file.writeTime));
      WIN32_FIND_DATAA entry;
      FindClose(FindFirstFileA(path.c_str(), &entry));
      ASSERT_EQ(file.writeTime, (ULONGLONG(entry.ftLastWriteTime.dwHighDateTime) << 32) |
                                    entry.ftLastWriteTime.dwLowDateTime)
          << "the file system keeps 100-ns ticks";
    }
    context.scannedCount = context.targetCount = context.deleteCount = context.failedCount = 0;
    context.dateFilter = c.filter;
    context.cutoffTime.dwLowDateTime = static_cast<DWORD>(cutoff);
    context.cutoffTime.dwHighDateTime = static_cast<DWORD>(cutoff >> 32);
    ScanFolder(tree.root().c_str(), context);
    std::vector<std::string> checked;
    for (const std::string& name : c.checked) checked.push_back(tree / name);
    EXPECT_EQ(Sorted(checked), Sorted(CheckedFiles(log)));
    ExpectCounts(3, static_cast<int>(c.checked.size()), static_cast<int>(c.trashed.size()), 0);
    tree.ExpectAfterJob(c.trashed);
  }
}

TEST_F(ScanFolderTest, AQueuedFileRemovedBeforeItsTurnIsPassedOverWithoutAFailure) {
  TestTree tree;
  std::string gone = tree.AddFile("gone.flv", "exit=3");
  std::string kept = tree.AddFile("kept.flv", "exit=3");
  ASSERT_EQ((std::vector<std::string>{"gone.flv", "kept.flv"}), ListInListingOrder(tree / "*.flv"));
  window->onPaneZero = [&](const std::string& text) {
    if (text == ProgressLine(1, 1, 1, gone)) DeleteFileA(gone.c_str());
  };
  ScanFolder(tree.root().c_str(), context);
  tree.Forget("gone.flv");
  EXPECT_EQ((std::vector<std::string>{tree.root(), ProgressLine(1, 1, 1, gone),
                                      ProgressLine(2, 2, 2, kept), gone, kept}),
            window->TextsOf(WindowText::kPaneZero));
  EXPECT_FALSE(PathExists(gone));
  ExpectCounts(2, 2, 2, 0);
  tree.ExpectAfterJob({"kept.flv"});
}

// A check job from start to end for each error action, through the job thread,
// with the per-file question answered from this thread.
TEST_F(ScanFolderTest, CountersAndTextsForEachErrorAction) {
  const struct {
    const char* name;
    ErrorAction action;
    int answerFirst, answerSecond;  // to the questions about s1 and r1
    int deleted;
    std::vector<std::string> trashed;
  } cases[] = {
      {"Delete", ErrorAction::Delete, 0, 0, 2, {"sub\\s1.flv", "r1.flv"}},
      {"MessageBox Yes No", ErrorAction::MessageBox, IDYES, IDNO, 1, {"sub\\s1.flv"}},
      {"MessageBox No Yes", ErrorAction::MessageBox, IDNO, IDYES, 1, {"r1.flv"}},
      {"CountOnly", ErrorAction::CountOnly, 0, 0, 2, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyTrash();
    DeleteFileA(log.c_str());
    window->ClearTexts();
    TestTree tree;
    std::string sub = tree.AddFolder("sub");
    std::string s1 = tree.AddFile("sub\\s1.flv", "exit=3");
    std::string r1 = tree.AddFile("r1.flv", "exit=3");
    tree.AddFile("r2.flv", "exit=0");
    ASSERT_EQ((std::vector<std::string>{"r1.flv", "r2.flv", "sub"}),
              ListInListingOrder(tree / "*.*"));
    lstrcpynA(context.folder, tree.root().c_str(), sizeof(context.folder));
    context.errorAction = c.action;

    DialogAnswerer answerer([&](const DialogAnswerer::Seen& seen) {
      return seen.text == s1 ? c.answerFirst : c.answerSecond;
    });
    ASSERT_TRUE(RunJobAndPump(context, [&] { answerer.Tick(); }));

    std::vector<std::string> expected = {tree.root(), sub};
    bool s1Acted = c.action != ErrorAction::MessageBox || c.answerFirst == IDYES;
    bool r1Acted = c.action != ErrorAction::MessageBox || c.answerSecond == IDYES;
    bool moves = c.action != ErrorAction::CountOnly;
    if (s1Acted) expected.push_back(ProgressLine(1, 1, 1, s1));
    if (s1Acted && moves) expected.push_back(s1);
    expected.push_back(tree.root());
    if (r1Acted) expected.push_back(ProgressLine(2, 2, s1Acted ? 2 : 1, r1));
    if (r1Acted && moves) expected.push_back(r1);
    expected.push_back(Summary(3, 3, c.deleted, 0));
    EXPECT_EQ(expected, window->TextsOf(WindowText::kPaneZero));

    if (c.action == ErrorAction::MessageBox) {
      ASSERT_EQ(2u, answerer.seen().size());
      EXPECT_EQ("削除？", answerer.seen()[0].caption);
      EXPECT_EQ(s1, answerer.seen()[0].text);
      EXPECT_EQ("削除？", answerer.seen()[1].caption);
      EXPECT_EQ(r1, answerer.seen()[1].text);
    } else {
      EXPECT_TRUE(answerer.seen().empty());
    }
    EXPECT_EQ("対象=3", window->ResultText(WindowText::kTargetResult));
    EXPECT_EQ("削除=" + std::to_string(c.deleted), window->ResultText(WindowText::kDeleteResult));
    ExpectCounts(3, 3, c.deleted, 0);
    tree.ExpectAfterJob(c.trashed);
  }
}

// Wine cannot put a file that another handle holds without delete sharing into its bin, and
// would then ask whether to delete it for good. The move fails without a question, is counted,
// leaves nothing of the file in the bin, and the scan goes on.
TEST_F(ScanFolderTest, AMoveThatFailsIsCountedAndTheScanGoesOn) {
  TestTree tree;
  std::string held = tree.AddFile("held.flv", "exit=3");
  std::string free = tree.AddFile("sub\\free.flv", "exit=3");
  lstrcpynA(context.folder, tree.root().c_str(), sizeof(context.folder));
  context.errorAction = ErrorAction::Delete;
  HANDLE holder =
      CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, holder);
  ForeignWindowWatch watch({window->window()});
  bool finished = RunJobAndPump(context);
  CloseHandle(holder);
  ASSERT_TRUE(finished);
  EXPECT_EQ(std::vector<std::string>{}, watch.seen()) << "nothing is asked";
  ExpectCounts(2, 2, 2, 1);
  EXPECT_EQ(Summary(2, 2, 2, 1), window->TextsOf(WindowText::kPaneZero).back());
  tree.ExpectAfterJob({"sub\\free.flv"});
  EXPECT_EQ(1u, ListFolder(TrashFilesFolder() + "\\..\\info").size());
}

// Stop while a checker runs: its verdict is still acted on, the folder's queue is
// dropped, the summary is written, and the folder finished before keeps its moves.
TEST_F(ScanFolderTest, StopWhileACheckerRuns) {
  const struct {
    const char* name;
    ErrorAction action;
  } cases[] = {{"Delete", ErrorAction::Delete}, {"MessageBox", ErrorAction::MessageBox}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyTrash();
    DeleteFileA(log.c_str());
    window->ClearTexts();
    TempFolder signals;
    std::string started = signals / "started", go = signals / "go";
    TestTree tree;
    std::string early = tree.AddFolder("early");
    std::string e1 = tree.AddFile("early\\e1.flv", "exit=3");
    std::string hold = tree.AddFile("hold.flv", "touch=" + started + " wait=" + go + " exit=3");
    tree.AddFile("zz.flv", "exit=3");
    ASSERT_EQ((std::vector<std::string>{"early", "hold.flv", "zz.flv"}),
              ListInListingOrder(tree / "*.*"));
    lstrcpynA(context.folder, tree.root().c_str(), sizeof(context.folder));
    context.errorAction = c.action;

    bool stopped = false;
    DialogAnswerer answerer([](const DialogAnswerer::Seen&) { return IDYES; });
    ASSERT_TRUE(RunJobAndPump(context, [&] {
      answerer.Tick();
      if (!stopped && PathExists(started)) {
        context.abortRequested.store(1);
        stopped = true;
        WriteTextFile(go, "");
      }
    }));

    ASSERT_TRUE(stopped);
    EXPECT_EQ((std::vector<std::string>{e1, hold}), CheckedFiles(log));
    EXPECT_EQ(
        (std::vector<std::string>{tree.root(), early, ProgressLine(1, 1, 1, e1), e1, tree.root(),
                                  ProgressLine(2, 2, 2, hold), Summary(2, 2, 2, 0)}),
        window->TextsOf(WindowText::kPaneZero));
    EXPECT_EQ(c.action == ErrorAction::MessageBox ? 2u : 0u, answerer.seen().size());
    ExpectCounts(2, 2, 2, 0);
    tree.ExpectAfterJob({"early\\e1.flv"});
  }
}

// A path that would not fit 259 bytes is never checked, entered or moved: a cut
// path could name another file.
TEST_F(ScanFolderTest, AnEntryWhosePathWouldNotFitIsSkipped) {
  TempFolder base;
  // 253 bytes: "a.flv" joins to exactly 259, "long.flv" and "subfolder" do not fit.
  std::string root = base.path() + "\\" + std::string(253 - base.path().size() - 1, 'r');
  ASSERT_TRUE(MakeLongPathFolder(root));
  std::string fits = root + "\\a.flv";
  ASSERT_EQ(259u, fits.size());
  ASSERT_TRUE(WriteTextFile(fits, "exit=3\n"));
  ASSERT_TRUE(WriteLongPathFile(root + "\\long.flv", "exit=3\nlong\n"));
  ASSERT_TRUE(MakeLongPathFolder(root + "\\subfolder"));
  ASSERT_TRUE(WriteLongPathFile(root + "\\subfolder\\x.flv", "exit=3\nx\n"));

  ScanFolder(root.c_str(), context);

  EXPECT_EQ(std::vector<std::string>{fits}, CheckedFiles(log));
  EXPECT_EQ((std::vector<std::string>{root, ProgressLine(1, 1, 1, fits), fits}),
            window->TextsOf(WindowText::kPaneZero))
      << "long.flv is seen (counted) but neither checked nor moved; subfolder is not entered";
  ExpectCounts(2, 1, 1, 0);
  EXPECT_EQ(std::vector<std::string>{"a.flv"}, TrashedNames());
  EXPECT_EQ("exit=3\nlong\n", ReadLongPathFile(root + "\\long.flv"));
  EXPECT_EQ("exit=3\nx\n", ReadLongPathFile(root + "\\subfolder\\x.flv"));
  RemoveLongPathTree(root);
}

// Links to folders are not followed: the walk stays in the tree the user chose,
// and a link back up would never end. Wine shows a Linux symbolic link to a folder
// as a folder with FILE_ATTRIBUTE_REPARSE_POINT.
TEST_F(ScanFolderTest, ALinkedFolderIsNotEntered) {
  TestTree outside;
  outside.AddFile("x.flv", "exit=3");
  TestTree tree;
  std::string own = tree.AddFile("own.flv", "exit=3");
  ASSERT_TRUE(MakeUnixSymbolicLink(outside.root(), tree / "link"));
  ASSERT_TRUE(MakeUnixSymbolicLink(tree.root(), tree / "up"));

  ScanFolder(tree.root().c_str(), context);

  EXPECT_EQ(std::vector<std::string>{own}, CheckedFiles(log));
  EXPECT_EQ((std::vector<std::string>{tree.root(), ProgressLine(1, 1, 1, own), own}),
            window->TextsOf(WindowText::kPaneZero));
  ExpectCounts(1, 1, 1, 0);
  tree.ExpectAfterJob({"own.flv"});
  outside.ExpectAfterJob({"own.flv"});  // the bin holds own.flv alone; x.flv is in place
  EXPECT_TRUE(PathExists(tree / "link"));
  RemoveUnixSymbolicLink(tree / "link");
  RemoveUnixSymbolicLink(tree / "up");
}

// Names that best-fit to separators, to other files' names or to "?", names the
// platform would open without their trailing space, and links made from Linux: the
// tree keeps every such entry and the folder beside it stays as it was.
TEST_F(ScanFolderTest, NothingOutsideTheTreeAndNoOtherFileIsCheckedOrMoved) {
  TempFolder base;
  std::string root = base / "tree", outside = base / "outside";
  ASSERT_TRUE(MakeFolders(root));
  ASSERT_TRUE(MakeFolders(outside));
  UnixEntries beside;
  beside.folders = {"empty"};
  beside.files = {{"victim.flv", "exit=3"}, {"in.flv", "exit=3"}};
  ASSERT_TRUE(MakeUnixEntries(outside, beside));
  UnixEntries entries;
  // x¥..¥..¥outside best-fits to x\..\..\outside, which leads to the folder beside the
  // tree; ¥ to the drive's root.
  entries.folders = {u8"x¥..¥..¥outside", u8"¥", u8"¥tmp¥outside2", u8"ソ"};
  entries.files = {{u8"x¥..¥..¥outside/in.flv", "exit=3"},
                   {u8"¥/whole.flv", "exit=3"},
                   {u8"¥tmp¥outside2/t.flv", "exit=3"},
                   {"aeb.flv", "exit=0"},
                   {u8"aéb.flv", "exit=3"},  // é best-fits to e
                   {"dup.flv", "exit=0"},
                   {"dup.flv ", "exit=3"},  // opened as dup.flv
                   {"dot.flv.", "exit=3"},
                   {u8"한.flv", "exit=3"},  // no code-page form: "?"
                   {u8"ソ/s.flv", "exit=3"},
                   {"bad.flv", "exit=3"}};
  entries.links = {{"link.flv", outside + "\\victim.flv"}, {"linkdir", outside}};
  ASSERT_TRUE(MakeUnixEntries(root, entries));
  std::string treeBefore = UnixTreeChecksums(root), outsideBefore = UnixTreeChecksums(outside);
  ASSERT_NE("", treeBefore);

  ScanFolder(root.c_str(), context);

  EXPECT_EQ(
      Sorted({root + "\\aeb.flv", root + "\\dup.flv", root + "\\ソ\\s.flv", root + "\\bad.flv"}),
      Sorted(CheckedFiles(log)));
  ExpectCounts(4, 4, 2, 0);
  EXPECT_EQ(outsideBefore, UnixTreeChecksums(outside));
  EXPECT_EQ(ChecksumsWithout(treeBefore, {u8"ソ/s.flv", "bad.flv"}), UnixTreeChecksums(root));
  EXPECT_EQ((std::vector<std::string>{"bad.flv", "s.flv"}), TrashedNames());
  EXPECT_EQ("exit=3\nbad.flv\n", ReadTextFile(TrashFilesFolder() + "\\bad.flv"));
  EXPECT_EQ(u8"exit=3\nソ/s.flv\n", ReadTextFile(TrashFilesFolder() + "\\s.flv"));
  RemoveUnixSymbolicLink(root + "\\link.flv");
  RemoveUnixSymbolicLink(root + "\\linkdir");
}

// A link inside the folder to a document inside it: checking it would call the document no FLV
// file and send the document to the bin, leaving the link dangling. It is passed over.
TEST_F(ScanFolderTest, ALinkToADocumentInsideTheFolderIsNeitherCheckedNorMoved) {
  TempFolder base;
  std::string root = base / "tree", outside = base / "outside";
  ASSERT_TRUE(MakeFolders(root + "\\docs"));
  ASSERT_TRUE(MakeFolders(outside));
  UnixEntries beside;
  beside.files = {{"victim.flv", "exit=3"}};
  ASSERT_TRUE(MakeUnixEntries(outside, beside));
  UnixEntries entries;
  entries.files = {{"docs/thesis.docx", "exit=3"}, {"bad.flv", "exit=3"}};
  entries.links = {{"video.flv", root + "\\docs\\thesis.docx"},
                   {"clips", root + "\\docs"}};  // a folder link inside, too
  ASSERT_TRUE(MakeUnixEntries(root, entries));
  std::string treeBefore = UnixTreeChecksums(root), outsideBefore = UnixTreeChecksums(outside);

  ScanFolder(root.c_str(), context);

  EXPECT_EQ(std::vector<std::string>{root + "\\bad.flv"}, CheckedFiles(log));
  ExpectCounts(1, 1, 1, 0);
  EXPECT_EQ(std::vector<std::string>{"bad.flv"}, TrashedNames());
  EXPECT_EQ(ChecksumsWithout(treeBefore, {"bad.flv"}), UnixTreeChecksums(root));
  EXPECT_EQ(outsideBefore, UnixTreeChecksums(outside));
  RemoveUnixSymbolicLink(root + "\\video.flv");
  RemoveUnixSymbolicLink(root + "\\clips");
}

// A drive's root holds the recycle bin and the volume's own folder: files already in the bin are
// never checked or moved again (their restore information would be lost), at any depth, in any
// case; and chosen itself, the bin is not scanned.
TEST_F(ScanFolderTest, TheRecycleBinAndTheSystemsFoldersAreNeverScanned) {
  TempFolder base;
  std::string root = base / "drive", outside = base / "outside";
  ASSERT_TRUE(MakeFolders(root));
  ASSERT_TRUE(MakeFolders(outside));
  UnixEntries beside;
  beside.files = {{"victim.flv", "exit=3"}};
  ASSERT_TRUE(MakeUnixEntries(outside, beside));
  UnixEntries entries;
  entries.folders = {"$Recycle.Bin/S-1-5-21/empty", "System Volume Information/empty",
                     "old/RECYCLER/S-1-5-21", "old/recycled", "rec"};
  entries.files = {{"$Recycle.Bin/S-1-5-21/$RAB12CD.flv", "exit=3"},
                   {"System Volume Information/x.flv", "exit=3"},
                   {"old/RECYCLER/S-1-5-21/Dc1.flv", "exit=3"},
                   {"old/recycled/Dc2.flv", "exit=3"},
                   {"rec/bad.flv", "exit=3"}};
  ASSERT_TRUE(MakeUnixEntries(root, entries));
  std::string treeBefore = UnixTreeChecksums(root), outsideBefore = UnixTreeChecksums(outside);

  ScanFolder(root.c_str(), context);
  EXPECT_EQ(std::vector<std::string>{root + "\\rec\\bad.flv"}, CheckedFiles(log));
  ExpectCounts(1, 1, 1, 0);
  EXPECT_EQ(std::vector<std::string>{"bad.flv"}, TrashedNames());
  EXPECT_EQ(ChecksumsWithout(treeBefore, {"rec/bad.flv"}), UnixTreeChecksums(root));

  ScanFolder((root + "\\$Recycle.Bin").c_str(), context);
  ScanFolder((root + "\\old\\RECYCLER\\S-1-5-21").c_str(), context);
  EXPECT_EQ(std::vector<std::string>{root + "\\rec\\bad.flv"}, CheckedFiles(log));
  EXPECT_EQ(std::vector<std::string>{"bad.flv"}, TrashedNames());
  EXPECT_EQ(ChecksumsWithout(treeBefore, {"rec/bad.flv"}), UnixTreeChecksums(root));
  EXPECT_EQ(outsideBefore, UnixTreeChecksums(outside));
}

// A recorder that finishes a file by renaming a new one over it, a writer that adds
// to it, or a folder put in its place, between the file's check and its folder's
// moves: what is there then is not the file that was checked, and stays.
TEST_F(ScanFolderTest, AFileChangedAfterItsCheckIsNotMovedAndCountsAsFailed) {
  const struct {
    const char* name;
    void (*change)(const std::string& path, const std::string& scratch);
  } cases[] = {
      {"renamed over",
       [](const std::string& path, const std::string& scratch) {
         ASSERT_TRUE(WriteTextFile(scratch + "\\new.flv", "exit=0\nthe sound new recording\n"));
         ASSERT_TRUE(
             MoveFileExA((scratch + "\\new.flv").c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
       }},
      {"written to",
       [](const std::string& path, const std::string&) {
         ASSERT_TRUE(WriteTextFile(path, ReadTextFile(path) + "more\n"));
       }},
      {"a folder in its place",
       [](const std::string& path, const std::string&) {
         ASSERT_TRUE(DeleteFileA(path.c_str()));
         ASSERT_TRUE(MakeFolders(path));
         ASSERT_TRUE(WriteTextFile(path + "\\inside.txt", "kept\n"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyTrash();
    DeleteFileA(log.c_str());
    window->ClearTexts();
    TempFolder signals;
    std::string started = signals / "started", go = signals / "go";
    TestTree tree;
    std::string first = tree.AddFile("a.flv", "exit=3");
    tree.AddFile("b.flv", "touch=" + started + " wait=" + go + " exit=3");
    ASSERT_EQ((std::vector<std::string>{"a.flv", "b.flv"}), ListInListingOrder(tree / "*.flv"));
    lstrcpynA(context.folder, tree.root().c_str(), sizeof(context.folder));
    context.errorAction = ErrorAction::Delete;
    context.scannedCount = context.targetCount = context.deleteCount = context.failedCount = 0;

    bool changed = false;
    ASSERT_TRUE(RunJobAndPump(context, [&] {
      if (changed || !PathExists(started)) return;
      c.change(first, signals.path());
      changed = true;
      WriteTextFile(go, "");
    }));

    ASSERT_TRUE(changed);
    ExpectCounts(2, 2, 2, 1);
    EXPECT_EQ(Summary(2, 2, 2, 1), window->TextsOf(WindowText::kPaneZero).back());
    EXPECT_EQ(std::vector<std::string>{"b.flv"}, TrashedNames());
    EXPECT_TRUE(PathExists(first)) << "what took a.flv's place stays";
    tree.Forget("a.flv");
    tree.ExpectAfterJob({"b.flv"});
  }
}

// A checker that is no program, or that was removed after start-up: the job stops
// at the first file with one message, nothing is moved, the summary has the counts reached.
TEST_F(ScanFolderTest, ACheckerThatCannotStartStopsTheJobWithOneMessage) {
  const struct {
    const char* name;
    const char* content;  // null: no file at all
  } cases[] = {
      {"not a program", "this is no program\n"}, {"an empty file", ""}, {"removed", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyTrash();
    DeleteFileA(log.c_str());
    window->ClearTexts();
    TempFolder tools;
    std::string checker = tools / "Tarvic.exe";
    if (c.content != nullptr) {
      ASSERT_TRUE(WriteTextFile(checker, c.content));
    }
    lstrcpynA(context.checkerPath, checker.c_str(), sizeof(context.checkerPath));
    TestTree tree;
    tree.AddFile("early\\e1.flv", "exit=3");
    tree.AddFile("later\\l1.flv", "exit=3");
    tree.AddFile("r1.flv", "exit=3");
    lstrcpynA(context.folder, tree.root().c_str(), sizeof(context.folder));
    context.errorAction = ErrorAction::Delete;

    DialogAnswerer answerer([](const DialogAnswerer::Seen&) { return IDOK; });
    ASSERT_TRUE(RunJobAndPump(context, [&] { answerer.Tick(); }));

    ASSERT_EQ(1u, answerer.seen().size());
    EXPECT_EQ("Norvane", answerer.seen()[0].caption);
    EXPECT_EQ("Tarvic.exeを起動できませんでした", answerer.seen()[0].text);
    ExpectCounts(1, 1, 0, 0);
    EXPECT_EQ(Summary(1, 1, 0, 0), window->TextsOf(WindowText::kPaneZero).back());
    EXPECT_TRUE(CheckedFiles(log).empty());
    tree.ExpectAfterJob({});
  }
  lstrcpynA(context.checkerPath, FakeCheckerPath().c_str(), sizeof(context.checkerPath));
}

}  // namespace
