// The commands and the folder sources on the real main window under Wine, with real jobs.
#include "ui/commands.h"

#include <gtest/gtest.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/app_context.h"
#include "norvane_version.h"
#include "testing/job_test_window.h"
#include "testing/main_window_host.h"
#include "testing/start_folder_tree.h"
#include "testing/win_test_support.h"
#include "ui/control_ids.h"
#include "ui/folder_history.h"
#include "ui/folder_history_rules.h"
#include "ui/main_window.h"
#include "ui/tool_launch.h"

namespace {

// The record outlives every test: a job thread may still read it after a window is gone.
MainWindowHost host;
// The record that the window, the job threads and the tests all share. A test sends the window the
// messages a user's action would cause, then compares the history list, this record, the status
// bar and the files on disk. Fields a test sets before OpenWindow act like start settings; those
// set afterwards act on the next command.
AppContext& record = host.context;

// SetUp prepares the record but opens no window, so that a test can still change the record first
// and then call OpenWindow. The folder member is removed with the fixture, after TearDown has
// waited for the job that may be using it.
class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitCommonControls();
    CoInitialize(nullptr);
  }

  void SetUp() override {
    // A job left over from the test before would still be reading the record that the next line
    // prepares.
    WaitUntilIdle();
    ASSERT_TRUE(PrepareHostedMainWindow(host));
    lstrcpynA(record.checkerPath, FakeCheckerPath().c_str(), kPathSize);
    log = folder / "checker.log";
    SetEnvironmentVariableA("FAKE_CHECKER_LOG", log.c_str());
    MakeFolders(TrashFilesFolder());
    // The bin is shared between tests; emptied here, it lets TrashedNames show just what this test
    // recycled.
    EmptyTrash();
  }

  void TearDown() override {
    // The window goes first and the held checker is released after it, so the job ends without a
    // window. Waiting for idle must come after the release, or a held job would use up the whole
    // wait and fail the test.
    DestroyHostedMainWindow(host);
    WriteTextFile(folder / "go", "");  // releases a checker that still waits
    WaitUntilIdle();
    DrainQuitMessages();
    SetEnvironmentVariableA("FAKE_CHECKER_LOG", nullptr);
  }

  void OpenWindow() {
    window = OpenHostedMainWindow(host);
    ASSERT_NE(nullptr, window);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
  }

  // Pumps messages instead of sleeping, because a job that sends a message to the window waits
  // until this thread takes it. ASSERT_TRUE leaves this helper alone: the caller goes on, with the
  // failure recorded.
  static void WaitUntilIdle() {
    ASSERT_TRUE(PumpUntil([] { return !IsBusy(record); }));
  }

  // A closed window leaves WM_QUIT in the thread's queue, where it would end the next modal loop,
  // such as a message box's, at once. The filter names WM_QUIT at both ends, so other posted
  // messages stay queued.
  static void DrainQuitMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  // Sent, not posted: the command has been handled when this returns, though a job it started may
  // still be running.
  void Command(int id) { SendMessageA(window, WM_COMMAND, id, 0); }
  MainWindowState& State() const { return *MainWindowStateOf(window); }

  std::vector<std::string> HistoryEntries() {
    std::vector<std::string> entries;
    int count = static_cast<int>(SendMessageA(State().historyCombo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[kPathSize] = {};
      SendMessageA(State().historyCombo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      entries.push_back(text);
    }
    return entries;
  }
  // 0 is the top entry; CB_ERR, which is -1, means that nothing is selected.
  int Selected() {
    return static_cast<int>(SendMessageA(State().historyCombo, CB_GETCURSEL, 0, 0));
  }

  std::string StatusText() {
    char text[600] = {};
    GetWindowTextA(State().statusBar, text, sizeof(text));
    return text;
  }
  std::string ControlText(int id) {
    char text[300] = {};
    GetWindowTextA(GetDlgItem(window, id), text, sizeof(text));
    return text;
  }

  // Lines the stand-in checker logged, one per check.
  int ChecksLogged() {
    std::string text = ReadTextFile(log);
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
  }

  // A tree whose one file holds its checker until the file "go" appears.
  std::string MakeHeldJobTree() {
    std::string root = folder / "held";
    MakeFolders(root);
    WriteTextFile(root + "\\a.flv",
                  "touch=" + (folder / "started") + " wait=" + (folder / "go") + " exit=0\n");
    return root;
  }

  // Returns once "started" exists, which shows that the checker itself is running and held. Busy
  // alone would show no more than that StartJob was reached.
  void StartHeldJob() {
    AddToHistory(MakeHeldJobTree().c_str());
    SendMessageA(GetDlgItem(window, IDC_DATE_ALL), BM_CLICK, 0, 0);
    Command(IDC_START);
    ASSERT_TRUE(IsBusy(record));
    ASSERT_TRUE(PumpUntil([&] { return PathExists(folder / "started"); }));
  }

  // "go" stays on disk, so a second job over the same tree runs straight through without being
  // held.
  void ReleaseHeldJob() {
    WriteTextFile(folder / "go", "");
    WaitUntilIdle();
  }

  TempFolder folder;
  std::string log;
  HWND window = nullptr;
};

// A screen point inside control, as a right click on it would carry (over a
// caption the default handling would open the system menu instead).
LPARAM PointOver(HWND control) {
  // Takes the middle of the control in screen coordinates: edges at 100 and 300, 40 and 60 give
  // the point (200, 50).
  RECT rect;
  GetWindowRect(control, &rect);
  return MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// An HDROP as the shell builds one: DROPFILES, then the paths, then an empty one.
HDROP MakeDrop(const std::vector<std::string>& paths) {
  // The extra byte is for the empty path that ends the list. DROPFILES takes 20 bytes, so "Z:\a"
  // and "Z:\b" need 20 + 1 + 5 + 5 = 31.
  size_t size = sizeof(DROPFILES) + 1;
  for (const std::string& path : paths) size += path.size() + 1;
  // GHND zeroes the block, so the final empty path is already there and is not written below.
  HGLOBAL memory = GlobalAlloc(GHND, size);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = FALSE;
  char* at = reinterpret_cast<char*>(drop) + sizeof(DROPFILES);
  for (const std::string& path : paths) {
    memcpy(at, path.c_str(), path.size() + 1);
    at += path.size() + 1;
  }
  GlobalUnlock(memory);
  // Ownership goes with the handle: as with a real drop, it is for the receiver of WM_DROPFILES to
  // release.
  return static_cast<HDROP>(memory);
}

TEST_F(MainWindowTest, ADropPutsTheItemsOnTopInTurn) {
  OpenWindow();
  std::string a = folder / "A";
  // In Shift-JIS the second byte of ソ is 0x5C, the backslash, so code that goes byte by byte would
  // take this name to end in a separator.
  std::string b = folder / "B ソ";
  std::string c = folder / "C";
  for (const std::string& path : {a, b, c}) MakeFolders(path);
  WriteTextFile(c + "\\clip.flv", "");
  // Focus starts on the window itself, so that finding it on the list afterwards shows that the
  // drop moved it.
  SetFocus(window);
  SendMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({a, b, c + "\\clip.flv"})),
               0);
  // The item dropped last ends on top, and the file clip.flv comes in as its folder, C.
  EXPECT_EQ((std::vector<std::string>{c, b, a}), HistoryEntries());
  EXPECT_EQ(0, Selected());
  EXPECT_EQ(State().historyCombo, GetFocus());
}

TEST_F(MainWindowTest, ADroppedPathTooLongToFitIsSkipped) {
  OpenWindow();
  std::string fits = "Z:\\" + std::string(256, 'f');     // 259 bytes
  std::string tooLong = "Z:\\" + std::string(257, 'g');  // 260 bytes
  SendMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({fits, tooLong})), 0);
  // Neither path exists on disk, so the length alone tells the entry that is kept from the one
  // that is skipped.
  EXPECT_EQ((std::vector<std::string>{fits}), HistoryEntries());
}

// Dialogs of this thread answered from a timer, which runs inside their modal loops too.
DialogAnswerer* currentAnswerer = nullptr;
// A timer callback gets no pointer of the caller's, so the answerer is reached through the global.
// It is null whenever no test has set one.
void CALLBACK AnswerDialogs(HWND, UINT, UINT_PTR, DWORD) {
  if (currentAnswerer != nullptr) currentAnswerer->Tick();
}

// A drop as Explorer makes it, in UTF-16: a name without a Shift-JIS form arrives as it is.
HDROP MakeWideDrop(const std::vector<std::wstring>& paths) {
  size_t size = sizeof(DROPFILES) + sizeof(WCHAR);
  for (const std::wstring& path : paths) size += (path.size() + 1) * sizeof(WCHAR);
  HGLOBAL memory = GlobalAlloc(GHND, size);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  WCHAR* at = reinterpret_cast<WCHAR*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES));
  for (const std::wstring& path : paths) {
    memcpy(at, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    // at steps in WCHARs while memcpy counts bytes: "x,y" with its terminator moves at by 4, which
    // is 8 bytes.
    at += path.size() + 1;
  }
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

// a¥b would best-fit to the folder a\b beside it, rec. and "rec " to rec: each is refused with a
// box, and the items of the drop that name themselves exactly still come in, x,y among them.
TEST_F(MainWindowTest, ADroppedFolderThatWouldReachAnotherIsRefusedAloud) {
  OpenWindow();
  StartFolderTree tree;
  std::vector<std::wstring> dropped;
  // The order of kStartFolderCases is the order of the drop, and the checks of seen() by index
  // below depend on it.
  for (const StartFolderCase& c : kStartFolderCases) dropped.push_back(tree.WidePath(c.name));
  DialogAnswerer answerer([](const DialogAnswerer::Seen&) { return IDOK; });
  currentAnswerer = &answerer;
  // SendMessageA does not return before the last box is closed, so the answers must come from a
  // timer that the boxes' own loops dispatch.
  UINT_PTR timer = SetTimer(nullptr, 0, 30, AnswerDialogs);
  SendMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeWideDrop(dropped)), 0);
  KillTimer(nullptr, timer);
  // answerer is a local, so the global must let go of it before the test ends.
  currentAnswerer = nullptr;
  EXPECT_EQ((std::vector<std::string>{tree.tree() + "\\x,y"}), HistoryEntries());
  ASSERT_EQ(3u, answerer.seen().size());
  for (const DialogAnswerer::Seen& seen : answerer.seen()) EXPECT_EQ("Norvane", seen.caption);
  // rfind with position 0 can match at the very start and nowhere else, so a result of 0 means
  // that the text begins with these words.
  EXPECT_EQ(0u, answerer.seen()[0].text.rfind("このフォルダは名前にShift-JISで表せない文字", 0))
      << answerer.seen()[0].text;
  EXPECT_EQ(0u, answerer.seen()[1].text.rfind("このフォルダは名前が空白か「.」で終わっている", 0))
      << answerer.seen()[1].text;
  // The folder named last, exactly, its trailing space kept.
  const std::string& text = answerer.seen()[2].text;
  std::string tail = "\n" + tree.tree() + "\\rec ";
  // The min covers a text shorter than the tail, where the plain subtraction would wrap round and
  // substr would throw.
  EXPECT_EQ(tail, text.substr(text.size() - std::min(text.size(), tail.size()))) << text;
}

TEST_F(MainWindowTest, AFolderAddedAgainInOtherCaseMovesToTheTop) {
  OpenWindow();
  AddToHistory("Z:\\Videos");
  AddToHistory("Z:\\Other");
  AddToHistory("z:\\VIDEOS");
  // The older spelling is gone: two entries remain, and the one on top is written as it was last
  // given.
  EXPECT_EQ((std::vector<std::string>{"z:\\VIDEOS", "Z:\\Other"}), HistoryEntries());
  EXPECT_EQ(0, Selected());
}

// A wildcard or an existing file's name is cut off to leave the folder. A trailing backslash
// stays, and a path that leads to nothing on disk is kept whole.
TEST_F(MainWindowTest, TheCommandLineFolderIsCleanedIntoTheList) {
  std::string videos = folder / "videos";
  MakeFolders(videos);
  WriteTextFile(videos + "\\a.flv", "");
  const struct {
    std::string given;
    std::string entry;
  } cases[] = {
      {videos + "\\*.*", videos},
      {videos + "\\a.flv", videos},
      {videos + "\\", videos + "\\"},
      {folder / "missing\\b.flv", folder / "missing\\b.flv"},
  };
  for (const auto& c : cases) {
    // Must be set before OpenWindow, since the list takes this folder in while the window is being
    // opened.
    lstrcpynA(record.folder, c.given.c_str(), kPathSize);
    OpenWindow();
    EXPECT_EQ((std::vector<std::string>{c.entry}), HistoryEntries()) << c.given;
    EXPECT_EQ(0, Selected());
    DestroyWindow(window);
    // Closing the window queues a WM_QUIT, and this loop opens another window in the same thread.
    DrainQuitMessages();
  }
}

TEST_F(MainWindowTest, WhileBusyDropsAndTheMenuAreRefused) {
  OpenWindow();
  // Set by hand, with no job behind it that would clear it. It must be cleared at the end, or
  // TearDown would wait 20 seconds for idle and fail.
  record.busy.store(1);
  SendMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({folder.path()})), 0);
  EXPECT_TRUE(HistoryEntries().empty());
  LRESULT shown =
      SendMessageA(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(State().historyCombo),
                   PointOver(State().historyCombo));
  // 1 is the window's answer when it has shown the menu, as the next test checks.
  EXPECT_NE(1, shown);
  record.busy.store(0);
}

// Reads the open pop-up menu's entries from a timer, then closes it.
std::vector<std::string> menuSeen;
// Runs inside the menu's own modal loop. Ticks before the menu exists do nothing; the first that
// finds it, by the system's menu class "#32768", stops the timer, notes the entries and ends the
// menu, which lets the test's SendMessageA return.
void CALLBACK ReadMenuAndClose(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND popup = FindThreadWindow(GetCurrentThreadId(), "#32768", nullptr);
  if (popup == nullptr) return;
  KillTimer(nullptr, timer);
  HMENU menu = reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0));
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[64] = {};
    GetMenuStringA(menu, i, text, sizeof(text), MF_BYPOSITION);
    UINT id = GetMenuItemID(menu, i);
    // A separator has no text and the id 0, so it is noted as "=0".
    menuSeen.push_back(std::string(text) + "=" + std::to_string(static_cast<int>(id)));
  }
  EndMenu();
}

TEST_F(MainWindowTest, TheContextMenuOffersTheToolsThatHaveAPath) {
  const struct {
    const char* dedup;
    const char* resize;
    std::vector<std::string> entries;
  } cases[] = {
      {"X:\\Orsett.exe",
       "X:\\Pellam.exe",
       {"フォルダ=1033", "=0", "開く=1034", "親開く=1050", "重複ファイル削除開く=1036",
        "Flvリサイズ開く=1039"}},
      {"",
       "X:\\Pellam.exe",
       {"フォルダ=1033", "=0", "開く=1034", "親開く=1050", "Flvリサイズ開く=1039"}},
      {"", "", {"フォルダ=1033", "=0", "開く=1034", "親開く=1050"}},
  };
  // One window serves all three cases, so the menu must follow the paths in the record at the time
  // of the click, not those from when the window opened.
  OpenWindow();
  for (const auto& c : cases) {
    lstrcpynA(record.dedupToolPath, c.dedup, kPathSize);
    lstrcpynA(record.resizeToolPath, c.resize, kPathSize);
    // The callback appends, so the entries of the case before must go first.
    menuSeen.clear();
    SetTimer(nullptr, 0, 20, ReadMenuAndClose);
    // From the keyboard: no position; the menu opens at the list's lower left corner.
    LRESULT shown =
        SendMessageA(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(State().historyCombo), -1);
    EXPECT_EQ(1, shown);
    EXPECT_EQ(c.entries, menuSeen);
  }
  // A right click elsewhere gets the default handling: no menu.
  HWND start = GetDlgItem(window, IDC_START);
  EXPECT_EQ(
      0, SendMessageA(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(start), PointOver(start)));
}

TEST_F(MainWindowTest, StartWithAnEmptyListStartsNothing) {
  OpenWindow();
  SendMessageA(GetDlgItem(window, IDC_DATE_PREVDAY), BM_CLICK, 0, 0);
  SendMessageA(GetDlgItem(window, IDC_ERR_COUNTONLY), BM_CLICK, 0, 0);
  Command(IDC_START);
  EXPECT_FALSE(IsBusy(record));
  EXPECT_STREQ("", record.folder);
  // The buttons were read before the empty folder stopped the start, which is why the record shows
  // the new choice although no job ran.
  EXPECT_EQ(DateFilter::SincePreviousDay, record.dateFilter);
  EXPECT_EQ(DurationMargin::Default, record.durationMargin);
  EXPECT_EQ(ErrorAction::CountOnly, record.errorAction);
  EXPECT_EQ("", StatusText());
}

TEST_F(MainWindowTest, AStartDuringAJobIsIgnoredAndRadioChangesWaitForTheNextStart) {
  OpenWindow();
  StartHeldJob();
  EXPECT_EQ(DurationMargin::Default, record.durationMargin);
  // The button changes at once, but the running job's record must keep Default until a Start is
  // accepted.
  SendMessageA(GetDlgItem(window, IDC_MARGIN_10), BM_CLICK, 0, 0);
  Command(IDC_START);
  Command(MAKEWPARAM(IDM_SWEEP_EMPTY, 0));
  EXPECT_EQ(DurationMargin::Default, record.durationMargin);
  EXPECT_EQ(JobKind::Check, record.jobKind);
  ReleaseHeldJob();
  // One line for two Starts: the second one was dropped, not queued.
  EXPECT_EQ(1, ChecksLogged());
  EXPECT_EQ(std::string::npos, ReadTextFile(log).find(" -d 10"));

  // The next Start reads the buttons afresh.
  DeleteFileA((folder / "started").c_str());
  Command(IDC_START);
  WaitUntilIdle();
  EXPECT_EQ(DurationMargin::TenSeconds, record.durationMargin);
  // The quote closes the file's path, so " -d 10" is the last thing on the checker's command line;
  // the first run's line has none.
  EXPECT_NE(std::string::npos, ReadTextFile(log).find("\" -d 10\n"));
  EXPECT_EQ(" -d 10", ControlText(IDC_MARGIN_RESULT));
}

TEST_F(MainWindowTest, StopWithoutAJobThenStartRunsNormally) {
  OpenWindow();
  std::string root = folder / "tree";
  MakeFolders(root + "\\sub");
  WriteTextFile(root + "\\a.flv", "exit=0\n");
  WriteTextFile(root + "\\sub\\b.flv", "exit=0\n");
  AddToHistory(root.c_str());
  SendMessageA(GetDlgItem(window, IDC_DATE_ALL), BM_CLICK, 0, 0);
  Command(kCommandStop);
  // While idle nothing takes the flag back, so it is still raised when Start comes.
  EXPECT_TRUE(IsAbortRequested(record));
  Command(IDC_START);
  // StartJob lowered it; left raised, it would have told the new job to stop.
  EXPECT_FALSE(IsAbortRequested(record));
  WaitUntilIdle();
  // Two checks, one for a.flv and one for sub\b.flv: a check goes into subfolders.
  EXPECT_EQ(2, ChecksLogged());
  EXPECT_EQ("カウント=2 対象=2 削除=0 失敗=0", StatusText());
  EXPECT_EQ("対象=2", ControlText(IDC_TARGET_RESULT));
  EXPECT_EQ("削除=0", ControlText(IDC_DELETE_RESULT));
}

// The checker is still held when the test ends. TearDown creates "go" to release it and waits for
// the job.
TEST_F(MainWindowTest, ExitDuringAJobClosesTheWindowAtOnce) {
  OpenWindow();
  StartHeldJob();
  Command(kCommandExit);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(IsAbortRequested(record));
  EXPECT_TRUE(IsBusy(record));  // the job was not waited for
  MSG quit;
  EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(0u, quit.wParam);
  // The handle is dead by now, so the fixture must not keep it.
  window = nullptr;
}

TEST_F(MainWindowTest, EscapeIsExit) {
  OpenWindow();
  // The dialog manager turns Escape into WM_COMMAND with IDCANCEL, which is 2, the same number as
  // kCommandExit. That is how the key reaches Exit without any key handling of the window's own.
  MSG key = {window, WM_KEYDOWN, VK_ESCAPE, 0x00010001, 0, {0, 0}};
  SetFocus(GetDlgItem(window, IDC_START));
  // The message loop hands every message to the dialog manager first.
  if (!IsDialogMessageA(window, &key)) DispatchMessageA(&key);
  EXPECT_FALSE(IsWindow(window));
  window = nullptr;
}

// Runs inside the version box's own message loop: reads the box, lets the held
// job finish behind it, then closes it.
struct VersionBoxWatch {
  std::string go;
  HWND box = nullptr;
  std::string text;
  bool jobEndedWhileOpen = false;
} versionWatch;

// Works in two steps over several ticks. The first tick that finds the box reads its text and
// creates "go"; later ticks wait for busy to clear, then close the box. Because the job is
// released after the box is found, it cannot have ended before the box opened.
void CALLBACK WatchVersionBox(HWND, UINT, UINT_PTR timer, DWORD) {
  if (versionWatch.box == nullptr) {
    versionWatch.box = FindThreadWindow(GetCurrentThreadId(), "#32770", "バージョン情報");
    if (versionWatch.box == nullptr) return;
    char text[256] = {};
    // 0xFFFF is the id of the static text in a system message box.
    GetDlgItemTextA(versionWatch.box, 0xFFFF, text, sizeof(text));
    versionWatch.text = text;
    WriteTextFile(versionWatch.go, "");
    return;
  }
  if (IsBusy(record)) return;
  KillTimer(nullptr, timer);
  versionWatch.jobEndedWhileOpen = IsWindow(versionWatch.box) != FALSE;
  // Posted, so that this callback returns first and the box's own loop then takes the message.
  PostMessageA(versionWatch.box, WM_COMMAND, IDOK, 0);
}

TEST_F(MainWindowTest, TheVersionBoxOpensDuringAJob) {
  OpenWindow();
  StartHeldJob();
  // The watch is a global, so values from an earlier run must be cleared before the timer starts.
  versionWatch = VersionBoxWatch();
  versionWatch.go = folder / "go";
  SetTimer(nullptr, 0, 20, WatchVersionBox);
  Command(kCommandVersion);  // returns when the box is closed
  EXPECT_NE(nullptr, versionWatch.box);
  // The version comes from norvane_version.h, so this check follows a new release without being
  // edited.
  EXPECT_EQ(0u, versionWatch.text.find("ノルヴェイン\nVer " NORVANE_VERSION_COMMAS "\nRelease\n"))
      << versionWatch.text;
  // The job went on behind the box and ended while it was open.
  EXPECT_TRUE(versionWatch.jobEndedWhileOpen);
  // The job's last report was shown although the box had not been closed when it ended.
  EXPECT_EQ("カウント=1 対象=1 削除=0 失敗=0", StatusText());
}

TEST_F(MainWindowTest, CommandSweepMovesEmptySubfoldersWithoutReadingTheButtons) {
  OpenWindow();
  std::string root = folder / "sweep";
  MakeFolders(root + "\\empty");
  MakeFolders(root + "\\kept");
  WriteTextFile(root + "\\kept\\a.flv", "exit=5\n");
  AddToHistory(root.c_str());
  SendMessageA(GetDlgItem(window, IDC_ERR_COUNTONLY), BM_CLICK, 0, 0);
  Command(IDM_SWEEP_EMPTY);
  EXPECT_EQ(JobKind::SweepEmptyFolders, record.jobKind);
  WaitUntilIdle();
  // Count-only was checked in the window, so a sweep that read the buttons would have left
  // CountOnly here.
  EXPECT_EQ(ErrorAction::Delete, record.errorAction);  // the buttons were not read
  EXPECT_EQ((std::vector<std::string>{"empty"}), TrashedNames());
  // "kept" stays because it holds a file, and that file is not checked: a sweep runs no checker.
  EXPECT_EQ((std::vector<std::string>{"kept"}), ListFolder(root));
  EXPECT_EQ(0, ChecksLogged());
}

// The job's questions reach the user through the main window's report, in the main window's boxes.
TEST_F(MainWindowTest, TheDeleteQuestionComesFromTheWindowsReport) {
  OpenWindow();
  std::string root = folder / "asked";
  MakeFolders(root);
  WriteTextFile(root + "\\a.flv", "exit=1\n");
  WriteTextFile(root + "\\b.flv", "exit=1\n");
  AddToHistory(root.c_str());
  SendMessageA(GetDlgItem(window, IDC_ERR_MESSAGEBOX), BM_CLICK, 0, 0);
  DialogAnswerer answerer([&](const DialogAnswerer::Seen& seen) {
    // The question's text is the file's full path, so the answer is Yes for a.flv and No for
    // b.flv. That gives two targets and one deletion.
    return seen.text == root + "\\a.flv" ? IDYES : IDNO;
  });
  Command(IDC_START);
  ASSERT_TRUE(PumpUntil([&] {
    // Each turn of the wait answers an open box before it looks at busy, since the job cannot end
    // while its question is open.
    answerer.Tick();
    return !IsBusy(record);
  }));
  ASSERT_EQ(2u, answerer.seen().size());
  for (const DialogAnswerer::Seen& seen : answerer.seen()) EXPECT_EQ("削除？", seen.caption);
  EXPECT_EQ((std::vector<std::string>{"a.flv"}), TrashedNames());
  EXPECT_EQ((std::vector<std::string>{"b.flv"}), ListFolder(root));
  EXPECT_EQ("カウント=2 対象=2 削除=1 失敗=0", StatusText());
  EXPECT_EQ("削除=1", ControlText(IDC_DELETE_RESULT));
}

TEST_F(MainWindowTest, ACheckerThatCannotStartIsSaidOnceInTheWindowsBox) {
  OpenWindow();
  lstrcpynA(record.checkerPath, (folder / "no-such-checker.exe").c_str(), kPathSize);
  std::string root = folder / "unchecked";
  MakeFolders(root);
  WriteTextFile(root + "\\a.flv", "exit=1\n");
  AddToHistory(root.c_str());
  DialogAnswerer answerer([](const DialogAnswerer::Seen&) { return IDOK; });
  Command(IDC_START);
  ASSERT_TRUE(PumpUntil([&] {
    answerer.Tick();
    return !IsBusy(record);
  }));
  ASSERT_EQ(1u, answerer.seen().size());
  EXPECT_EQ("Norvane", answerer.seen()[0].caption);
  EXPECT_EQ("Tarvic.exeを起動できませんでした", answerer.seen()[0].text);
  // The file asks for exit code 1, which would count as an error, but no checker ran to give it,
  // so the file must stay.
  EXPECT_EQ((std::vector<std::string>{"a.flv"}), ListFolder(root));
}

// Returns the tool's logged arguments, one per line, or an empty list when no log appears within
// 10 seconds. A last line without its newline is left out.
std::vector<std::string> WaitForToolArguments(const std::string& toolLog) {
  std::vector<std::string> lines;
  if (!PumpUntil([&] { return PathExists(toolLog); }, 10000)) return lines;
  // The log can exist before its lines are in it; this gives the tool time to finish writing.
  Sleep(100);
  std::string text = ReadTextFile(toolLog);
  size_t start = 0;
  // Cuts at each newline: "Z:\a\n1\n" gives "Z:\a" and "1".
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// A trailing backslash is dropped, since before a closing quote it would escape the quote; a
// drive's root keeps its own. The blank and "-x" must stay inside one argument, and the 0x5C byte
// that ends ソ must not be taken for a backslash.
TEST_F(MainWindowTest, ASiblingToolGetsTheFolderAndOne) {
  OpenWindow();
  std::string tool = folder / "Pellam.exe";
  ASSERT_TRUE(CopyFileA(FakeToolPath().c_str(), tool.c_str(), FALSE));
  lstrcpynA(record.resizeToolPath, tool.c_str(), kPathSize);
  const struct {
    std::string entry;
    std::string folderArgument;
  } cases[] = {
      {folder / "my video -x\\", folder / "my video -x"},
      {folder / "ソ", folder / "ソ"},
      {"Z:\\", "Z:\\"},
  };
  for (const auto& c : cases) {
    std::string toolLog = folder / "tool.log";
    // The wait looks for the log's existence, so the one from the case before must be gone.
    DeleteFileA(toolLog.c_str());
    SetEnvironmentVariableA("FAKE_TOOL_LOG", toolLog.c_str());
    AddToHistory(c.entry.c_str());
    Command(IDM_RESIZE_TOOL);
    EXPECT_EQ((std::vector<std::string>{c.folderArgument, "1"}), WaitForToolArguments(toolLog))
        << c.entry;
  }
  SetEnvironmentVariableA("FAKE_TOOL_LOG", nullptr);
}

// Three refusals, through LaunchTool itself: a program that does not exist, a folder in the
// program's place, and a real tool with a folder of 3 + 255 = 258 bytes.
TEST_F(MainWindowTest, AMissingToolStartsNothing) {
  OpenWindow();
  std::string toolLog = folder / "tool.log";
  SetEnvironmentVariableA("FAKE_TOOL_LOG", toolLog.c_str());
  LaunchTool(window, (folder / "Orsett.exe").c_str(), folder.path().c_str());
  LaunchTool(window, folder.path().c_str(), folder.path().c_str());  // a folder is no tool
  std::string tooLong = "Z:\\" + std::string(255, 'x');
  LaunchTool(window, FakeToolPath().c_str(), tooLong.c_str());
  // Nothing reports that a tool was not started, so one started by mistake gets 300 ms to write
  // its log.
  Sleep(300);
  EXPECT_FALSE(PathExists(toolLog));
  SetEnvironmentVariableA("FAKE_TOOL_LOG", nullptr);
}

void CALLBACK CancelFolderDialog(HWND, UINT, UINT_PTR timer, DWORD);
RECT dialogRect;
void CALLBACK CancelFolderDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = FindThreadWindow(GetCurrentThreadId(), "#32770", nullptr);
  if (dialog == nullptr) return;
  KillTimer(nullptr, timer);
  // Taken before the cancel is posted, while the dialog still exists; the tests read the rectangle
  // afterwards.
  GetWindowRect(dialog, &dialogRect);
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(MainWindowTest, TheFolderDialogOpensCentredAndACancelAddsNothing) {
  OpenWindow();
  // An empty rectangle now means that no dialog was found, which the width check below relies on.
  dialogRect = {};
  SetTimer(nullptr, 0, 50, CancelFolderDialog);
  Command(IDC_BROWSE);
  int width = dialogRect.right - dialogRect.left;
  int height = dialogRect.bottom - dialogRect.top;
  ASSERT_GT(width, 0);
  PixelPoint centred =
      CenteredOrigin(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), width, height);
  EXPECT_EQ(centred.x, dialogRect.left);
  EXPECT_EQ(centred.y, dialogRect.top);
  EXPECT_TRUE(HistoryEntries().empty());
}

TEST_F(MainWindowTest, WhileBusyTheFolderDialogDoesNotOpen) {
  OpenWindow();
  record.busy.store(1);
  dialogRect = {};
  UINT_PTR timer = SetTimer(nullptr, 0, 50, CancelFolderDialog);
  Command(IDC_BROWSE);  // would not return before the dialog is cancelled
  // The condition is never true, so this pumps for the full 300 ms and gives the 50 ms timer
  // several chances to find a dialog.
  PumpUntil([] { return false; }, 300);
  KillTimer(nullptr, timer);
  EXPECT_EQ(0, dialogRect.right - dialogRect.left);
  // No job is running to clear this, and TearDown waits for idle.
  record.busy.store(0);
}

// The platform-free path operations agree with the shell's own under code page 932.
TEST(PathOperationsUnderWine, MatchTheShellFunctions) {
  // The shell's functions split text by the system code page. Under any other than 932 they would
  // read the second byte of ソ and 表 as a backslash, and the comparison would mean nothing.
  ASSERT_EQ(932u, GetACP());
  const char* const paths[] = {
      "D:\\video\\a.flv",
      "D:\\video\\",
      "D:\\video",
      "D:\\a.flv",
      "D:\\",
      "D:",
      "a.flv",
      "\\a",
      "\\",
      "\\\\server\\share\\a",
      "\\\\server\\share",
      "D:\\ソ",
      "D:\\ソ\\表",
      "D:\\ソ\\",
      "D:\\表\\a.flv",
      "ソ\\",
      "D:a.flv",
      "",
  };
  for (const char* path : paths) {
    char mine[MAX_PATH];
    char shell[MAX_PATH];
    EXPECT_STREQ(PathFindFileNameA(path), FindLastComponent(path)) << path;
    lstrcpyA(mine, path);
    lstrcpyA(shell, path);
    RemoveLastComponent(mine);
    PathRemoveFileSpecA(shell);
    EXPECT_STREQ(shell, mine) << path;
    // RemoveLastComponent and the shell's function cut their buffers in place, so both get the
    // full path again before the next pair.
    lstrcpyA(mine, path);
    lstrcpyA(shell, path);
    RemoveTrailingBackslash(mine);
    PathRemoveBackslashA(shell);
    EXPECT_STREQ(shell, mine) << path;
  }
}

}  // namespace
