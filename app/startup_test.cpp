// The whole program under Wine: start-up with and without a checker, the window, the exit codes.
#include "app/startup.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>
#include <utility>

#include "base/app_context.h"
#include "norvane_version.h"
#include "testing/engine_test_tree.h"
#include "testing/start_folder_tree.h"
#include "testing/win_test_support.h"
#include "ui/control_ids.h"

namespace {

// Runs a built copy of the program as a separate process in a temporary folder, and calls the
// folder-taking functions directly in the test's own process. A process test puts the checker in
// place if it wants one, starts the program, finds its window by process id and class, posts
// messages to it and checks the exit code. The other process runs in its own time, so window texts
// and sizes are polled with ReadUntil. Program owns the two process handles and ends a process
// that still runs when the test leaves early, as a failed ASSERT does.
struct Program {
  PROCESS_INFORMATION process = {};
  ~Program() {
    if (process.hProcess == nullptr) return;
    // A wait of 0 ms only asks for the state: WAIT_TIMEOUT means the process is still running.
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
      TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  DWORD WaitForExit(DWORD timeoutMs = 20000) const {
    // 0xDEAD stands for a timeout as well as for an unread code. It differs from the 0 and
    // 0xFFFFFFFF that the tests expect, so a hang fails the comparison.
    if (WaitForSingleObject(process.hProcess, timeoutMs) != WAIT_OBJECT_0) return 0xDEAD;
    DWORD code = 0xDEAD;
    GetExitCodeProcess(process.hProcess, &code);
    return code;
  }
};

bool Start(Program& program, const std::string& exe, const std::string& arguments) {
  // The quotes keep an exe path with spaces together as the first argument. The arguments are
  // appended as they are, so a caller quotes them itself where needed.
  std::string line = "\"" + exe + "\" " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  // The command line parameter is a non-const buffer, hence &line[0] and not c_str().
  return CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &program.process) != FALSE;
}

HWND WaitForWindow(const Program& program, const char* className, DWORD timeoutMs = 20000) {
  return FindProcessWindow(program.process.dwProcessId, className, nullptr, timeoutMs);
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program looks for its companions in the folder of its own exe. Running a copy from the
    // temporary folder lets each test decide what lies beside it.
    ASSERT_TRUE(CopyFileA(WindowsPathOf(NORVANE_EXE).c_str(), exe.c_str(), FALSE));
  }
  // Call this before Start: the program looks for the checker once, at start-up, and ends when
  // there is none.
  void AddChecker() {
    ASSERT_TRUE(CopyFileA(FakeCheckerPath().c_str(), (folder / "Tarvic.exe").c_str(), FALSE));
  }

  TempFolder folder;
  // Built from folder, so it must stay declared after it: members are initialised in the order of
  // declaration.
  std::string exe = folder / "Norvane.exe";
};

TEST_F(ProgramTest, WithoutACheckerItSaysSoAndEndsWithMinusOne) {
  Program program;
  ASSERT_TRUE(Start(program, exe, ""));
  // #32770 is the system's window class for dialogs, message boxes included.
  HWND box = WaitForWindow(program, "#32770");
  ASSERT_NE(nullptr, box);
  // The box is found as soon as it exists; its caption and text are set a moment later.
  const std::string caption = "Norvane";
  const std::string message = "Tarvic.exeがありません";
  EXPECT_EQ(caption, ReadUntil([&] { return WindowTextOf(box); }, caption));
  // 0xFFFF is the message box's text control.
  EXPECT_EQ(message, ReadUntil([&] { return WindowTextOf(GetDlgItem(box, 0xFFFF)); }, message));
  // The checker is looked for before the main window is created, so only the box may exist here.
  EXPECT_EQ(nullptr, WaitForWindow(program, "Norvane", 0));
  // Acts as a press of OK: MessageBoxA returns, and RunNorvane goes on to return -1.
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  // An exit code is read as an unsigned DWORD, so -1 comes back as 0xFFFFFFFF.
  EXPECT_EQ(0xFFFFFFFFu, program.WaitForExit());
}

TEST_F(ProgramTest, WithACheckerItOpensTheWindowAndACloseReturnsZero) {
  AddChecker();
  Program program;
  ASSERT_TRUE(Start(program, exe, "C:\\videos"));
  HWND window = WaitForWindow(program, "Norvane");
  ASSERT_NE(nullptr, window);
  // Found while it may still be being made: WM_CREATE builds the controls, and it is shown right
  // after.
  EXPECT_TRUE(ReadUntil([&] { return IsWindowVisible(window) != FALSE; }, true));
  EXPECT_EQ("Norvane", ReadUntil([&] { return WindowTextOf(window); }, std::string("Norvane")));
  auto outerSize = [&] {
    RECT outer = {};
    GetWindowRect(window, &outer);
    return std::make_pair(outer.right - outer.left, outer.bottom - outer.top);
  };
  // The fields of a RECT are LONG, so the expected numbers need the L suffix to give a pair of the
  // same type.
  EXPECT_EQ(std::make_pair(600L, 200L), ReadUntil(outerSize, std::make_pair(600L, 200L)));
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(0u, program.WaitForExit());
}

TEST_F(ProgramTest, TheVersionResourceReadsBack) {
  std::string data = ReadVersionResource(exe);
  ASSERT_FALSE(data.empty());
  auto value = [&](const char* name) { return VersionString(data, name); };
  EXPECT_EQ(NORVANE_VERSION_COMMAS, value("FileVersion"));
  EXPECT_EQ(NORVANE_VERSION_COMMAS, value("ProductVersion"));
  EXPECT_EQ(NORVANE_VERSION_COMMAS, value("PrivateBuild"));
  EXPECT_EQ("Release", value("SpecialBuild"));
  EXPECT_EQ("ノルヴェイン", value("ProductName"));
  EXPECT_EQ("ノルヴェイン", value("FileDescription"));
  EXPECT_EQ("Norvane.exe", value("InternalName"));
  EXPECT_EQ("Norvane.exe", value("OriginalFilename"));
  EXPECT_EQ("コメント", value("Comments"));
  EXPECT_EQ("会社名", value("CompanyName"));
  EXPECT_EQ("商標", value("LegalTrademarks"));
  EXPECT_NE("(none)", value("LegalCopyright"));

  ExpectReleaseVersionInfo(data);

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The backslash asks for the root block, the fixed file information. The pointer returned leads
  // into data, so data must outlive fixed.
  ASSERT_TRUE(VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  // No flag is set in the fixed block, although the strings include PrivateBuild and SpecialBuild.
  EXPECT_EQ(0u, fixed->dwFileFlags);
}

TEST(PutStartFolder, MakesARelativeFolderAbsolute) {
  TempFolder folder;
  char previous[MAX_PATH];
  // The current directory belongs to the whole process, so it is kept here and put back at the end
  // for the tests that follow.
  GetCurrentDirectoryA(sizeof(previous), previous);
  ASSERT_TRUE(SetCurrentDirectoryA(folder.path().c_str()));

  AppContext context;
  InitAppContext(context, nullptr);
  // The comma splits this argument into the folder "videos" and the number 0, which replaces the 1
  // set by InitAppContext.
  PutStartFolder(context, {L"videos,0"});
  EXPECT_EQ(folder / "videos", context.folder);
  EXPECT_EQ(0, context.includeSubfolders);

  PutStartFolder(context, {L"D:\\videos"});
  EXPECT_STREQ("D:\\videos", context.folder);

  // Fits as typed, but not once the current folder is put in front of it.
  std::wstring deep(258 - 10, L'd');
  // The name has 248 characters. With a backslash that makes 249, which leaves 10 of the 259
  // usable characters for the current folder, and the temporary folder's path is longer. The empty
  // folder also shows that the earlier D:\videos does not survive a refusal.
  TakenFolder taken = PutStartFolder(context, {deep});
  EXPECT_STREQ("", context.folder);
  EXPECT_EQ(FolderRefusal::TooLong, taken.refusal);

  SetCurrentDirectoryA(previous);
}

// The reading that the folder's own name gets on the way in, and what is refused.
TEST(PutStartFolder, RefusesWhatNamesAnotherFolderAndTakesAWholeNameWithAComma) {
  StartFolderTree tree;
  AppContext context;
  InitAppContext(context, nullptr);
  for (const StartFolderCase& c : kStartFolderCases) {
    TakenFolder taken = PutStartFolder(context, {tree.WidePath(c.name)});
    EXPECT_EQ(c.refused, taken.refusal != FolderRefusal::None) << c.name;
    EXPECT_EQ(tree.WidePath(c.name), taken.given) << c.name;
    EXPECT_EQ(c.refused ? std::string() : tree.tree() + "\\" + c.name, context.folder) << c.name;
  }
  // Relies on the order of the table: its first case has to be one that is refused as NoExactName.
  EXPECT_EQ(FolderRefusal::NoExactName,
            PutStartFolder(context, {tree.WidePath(kStartFolderCases[0].name)}).refusal);
  EXPECT_EQ(FolderRefusal::EndsInSpaceOrDot,
            PutStartFolder(context, {tree.WidePath("rec.")}).refusal);
  // Two arguments keep the comma too; a folder that is not there gets the comma rule.
  PutStartFolder(context, {tree.WidePath("x,y"), L"0"});
  EXPECT_EQ(tree.tree() + "\\x,y", context.folder);
  EXPECT_EQ(0, context.includeSubfolders);
  // There is no folder "x,7", so the comma splits it into "x" and 7. The number is stored as
  // given, not reduced to 0 or 1.
  PutStartFolder(context, {tree.WidePath("x,7")});
  EXPECT_EQ(tree.tree() + "\\x", context.folder);
  EXPECT_EQ(7, context.includeSubfolders);
}

// The item the folder dialog returns for a folder of parent, as the shell lists it (parsing the
// path instead would trim "rec." to "rec" before the program ever saw it); null when not listed.
PIDLIST_ABSOLUTE ListedShellItem(const std::wstring& parent, const std::wstring& path) {
  PIDLIST_ABSOLUTE parentItem = ILCreateFromPathW(parent.c_str());
  IShellFolder* folder = nullptr;
  PIDLIST_ABSOLUTE found = nullptr;
  if (parentItem != nullptr &&
      SUCCEEDED(SHBindToObject(nullptr, parentItem, nullptr, IID_IShellFolder,
                               reinterpret_cast<void**>(&folder)))) {
    IEnumIDList* children = nullptr;
    // Compared with S_OK and not through SUCCEEDED, because S_FALSE, a success code too, can mean
    // that there is nothing to list and no enumerator.
    if (folder->EnumObjects(nullptr, SHCONTF_FOLDERS, &children) == S_OK) {
      PITEMID_CHILD child = nullptr;
      // found is tested first, so no further child is fetched, and left unfreed, after a match.
      while (found == nullptr && children->Next(1, &child, nullptr) == S_OK) {
        // ILCombine allocates a new list. A match is handed to the caller, who frees it with
        // ILFree; every other one is freed in this loop, as is the child itself.
        PIDLIST_ABSOLUTE whole = ILCombine(parentItem, child);
        WCHAR name[MAX_PATH] = {};
        if (SHGetPathFromIDListW(whole, name) && path == name) {
          found = whole;
        } else {
          ILFree(whole);
        }
        ILFree(child);
      }
      children->Release();
    }
    folder->Release();
  }
  if (parentItem != nullptr) ILFree(parentItem);
  return found;
}

// The folder dialog's choice and a drop's items come as UTF-16 and are taken as the start line is.
TEST(TakeFolder, TheFolderDialogsChoiceAndADropsItemsAreTakenAsTheStartLineIs) {
  StartFolderTree tree;
  CoInitialize(nullptr);
  for (const StartFolderCase& c : kStartFolderCases) {
    PIDLIST_ABSOLUTE item = ListedShellItem(WideFromUtf8Text(tree.tree()), tree.WidePath(c.name));
    ASSERT_NE(nullptr, item) << c.name;
    TakenFolder chosen = TakeChosenFolder(item);
    ILFree(item);
    EXPECT_EQ(c.refused, chosen.refusal != FolderRefusal::None) << c.name;
    EXPECT_EQ(c.refused ? std::string() : tree.tree() + "\\" + c.name, chosen.path) << c.name;

    std::wstring path = tree.WidePath(c.name);
    // The name list of a drop ends with an empty name, so two terminators follow the path. A path
    // of 6 characters takes 20 + (6 + 2) * 2 = 36 bytes.
    size_t size = sizeof(DROPFILES) + (path.size() + 2) * sizeof(WCHAR);
    // GHND zeroes the memory, so both terminators are already there and only the characters are
    // copied below. It also makes the block movable, so it has to be locked before it is written.
    HGLOBAL memory = GlobalAlloc(GHND, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // pFiles is the offset of the names from the start of the structure; here they follow it
    // directly.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), path.c_str(),
           path.size() * sizeof(WCHAR));
    GlobalUnlock(memory);
    TakenFolder dropped = TakeDroppedItem(static_cast<HDROP>(memory), 0);
    GlobalFree(memory);
    // Both ways in must agree on the same folder, in the reason for a refusal as well as in the
    // path.
    EXPECT_EQ(chosen.refusal, dropped.refusal) << c.name;
    EXPECT_STREQ(chosen.path, dropped.path) << c.name;
    EXPECT_EQ(path, dropped.given) << c.name;
  }
  CoUninitialize();
}

std::string StatusBarText(HWND window) {
  return WindowTextOf(FindWindowExA(window, nullptr, "msctls_statusbar32", nullptr));
}

// As a user starts it from a shortcut or a drop on its icon: one argument, the folder's own name.
TEST_F(ProgramTest, AStartFolderNamingAnotherIsRefusedAndAWholeNameWithACommaIsTaken) {
  AddChecker();
  ASSERT_TRUE(MakeRecycleBin());
  for (const StartFolderCase& c : kStartFolderCases) {
    // Emptied for each case, so that the names found later can come only from this run.
    EmptyTrash();
    StartFolderTree tree;
    // Both checksums are taken before the program starts. The comparisons at the end then show any
    // change to the tree, or to what lies beside it.
    std::string treeBefore = UnixTreeChecksums(tree.tree());
    std::string besideBefore = UnixTreeChecksums(tree.beside());
    Program program;
    // Started through the wide call: Start passes its line through the ANSI code page, which
    // cannot carry every name in the table.
    ASSERT_TRUE(StartWide(exe, L"\"" + tree.WidePath(c.name) + L"\"", program.process));
    HWND window = WaitForWindow(program, "Norvane");
    ASSERT_NE(nullptr, window) << c.name;
    // Listed as soon as it exists; shown only once WM_CREATE has made its controls.
    ASSERT_TRUE(ReadUntil([&] { return IsWindowVisible(window) != FALSE; }, true, 20000));
    HWND combo = GetDlgItem(window, IDC_FOLDER_COMBO);
    std::vector<std::string> trashed;
    std::string treeAfter = treeBefore;
    if (c.refused) {
      std::wstring message = AnswerProcessBox(program.process.dwProcessId);
      EXPECT_NE(std::wstring::npos, message.find(L"\n" + tree.WidePath(c.name))) << c.name;
      EXPECT_EQ("", WindowTextOf(combo)) << c.name;
      PostMessageA(window, WM_COMMAND, IDC_START, 0);  // an empty list starts nothing
      // That nothing happens cannot be polled for: the empty trash expected below would match at
      // once. The pause gives a job started by mistake time to show itself.
      Sleep(1500);
    } else {
      std::string taken = tree.tree() + "\\" + c.name;
      EXPECT_EQ(taken, ReadUntil([&] { return WindowTextOf(combo); }, taken)) << c.name;
      PostMessageA(window, WM_COMMAND, IDC_START, 0);
      const std::string summary = "カウント=2 対象=2 削除=2 失敗=0";
      // The summary has to show 2 files counted, 2 targeted, 2 deleted and 0 failed before the
      // trash and the tree are compared.
      EXPECT_EQ(summary, ReadUntil([&] { return StatusBarText(window); }, summary, 30000));
      trashed = {"one.flv", "two.flv"};
      // The tree expected afterwards is the earlier one without the two deleted files, so the loss
      // of any other file fails the test.
      treeAfter = ChecksumsWithout(
          treeBefore, {std::string(c.name) + "/one.flv", std::string(c.name) + "/two.flv"});
    }
    EXPECT_EQ(trashed, ReadUntil(TrashedNames, trashed)) << c.name;
    EXPECT_EQ(treeAfter, UnixTreeChecksums(tree.tree())) << c.name;
    EXPECT_EQ(besideBefore, UnixTreeChecksums(tree.beside())) << c.name;
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(0u, program.WaitForExit()) << c.name;
  }
}

}  // namespace
