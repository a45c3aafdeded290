// The real Pellam.exe under Wine: pellam's forms and --repair / --split-mb as scripts run them,
// the same bytes as the Linux program, the help and a usage error where the starter reads (in a
// box without a console), and the window started as Norvane starts it, driven to a repair and a
// split, and a double click on a row that opens Explorer on the file's folder.
#include <windows.h>

#include <gtest/gtest.h>
#include <commctrl.h>

#include <functional>
#include <string>

#include "file_layer/memory_file_system.h"
#include "flv/flv_checker.h"
#include "flv/flv_test_writer.h"
#include "norvane_version.h"
#include "pellam_window.h"
#include "testing/engine_test_tree.h"
#include "testing/start_folder_tree.h"
#include "testing/win_test_support.h"
#include "ui/folder_history_rules.h"

namespace {

std::string Fixture(const char* name) {
  return NativePath(std::string(PELLAM_TESTDATA_DIR) + "/" + name);
}

Bytes Load(const std::string& path) {
  Bytes bytes;
  ReadWholeFile(path, &bytes);
  return bytes;
}

int Verdict(const std::string& path) {
  Bytes bytes = Load(path);
  MemoryFile memory{bytes.data(), bytes.size()};
  ByteSource source = SourceOf(memory);
  return CheckFlv(source, CheckOptions()).exitCode;
}

std::string PellamExe() { return NativePath(PELLAM_EXE_PATH); }

DWORD RunPellam(const std::string& arguments) {
  return RunAndWait(PellamExe(), "\"" + PellamExe() + "\" " + arguments, 60000);
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// A scratch folder known by both its Linux and its Wine name.
struct Scratch {
  std::string unix;
  std::string windows;
  explicit Scratch(const std::string& name)
      : unix(std::string(PELLAM_SCRATCH_DIR) + "/" + name), windows(NativePath(unix)) {
    RemoveTree(windows);
    MakeFolders(windows);
  }
  ~Scratch() { RemoveTree(windows); }
  std::string operator/(const std::string& name) const { return windows + "\\" + name; }
};

// A started Pellam.exe that does not outlive the test.
struct Started {
  PROCESS_INFORMATION process = {};
  ~Started() {
    if (process.hProcess == nullptr) return;
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
      TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
  }
  DWORD WaitForExit(DWORD timeoutMs = 60000) {
    DWORD exitCode = 0xFFFFFFFF;
    if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0)
      GetExitCodeProcess(process.hProcess, &exitCode);
    return exitCode;
  }
};

// Starts Pellam.exe with the given standard output and error (null: none, as from Explorer).
bool StartPellam(const std::string& arguments, HANDLE output, Started& started) {
  std::string line = "\"" + PellamExe() + "\" " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output;
  startup.hStdError = output;
  if (!CreateProcessA(PellamExe().c_str(), &line[0], nullptr, nullptr, output != nullptr, 0,
                      nullptr, nullptr, &startup, &started.process))
    return false;
  CloseHandle(started.process.hThread);
  return true;
}

struct ProgramRun {
  DWORD exitCode = 0xFFFFFFFF;
  std::string output;
};

// As a script with its output redirected to a file runs it.
ProgramRun RunPellamInto(const std::string& file, const std::string& arguments) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE output = CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              &inherit, CREATE_ALWAYS, 0, nullptr);
  ProgramRun run;
  if (output == INVALID_HANDLE_VALUE) return run;
  Started started;
  if (StartPellam(arguments, output, started)) run.exitCode = started.WaitForExit();
  CloseHandle(output);
  run.output = ReadTextFile(file);
  DeleteFileA(file.c_str());
  return run;
}

bool WaitForFile(const std::string& path, DWORD timeoutMs = 20000) {
  DWORD start = GetTickCount();
  while (!PathExists(path)) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(20);
  }
  return true;
}

TEST(PellamExe, RepairGivesTheLinuxProgramsBytes) {
  Scratch folder("wine-repair");
  Bytes original = Load(Fixture("av.flv"));
  // Cut short, then a second recording glued on with bytes lost from its middle: the repair
  // resynchronises twice and shifts the second one's times, which are then no whole seconds.
  Bytes cut(original.begin(), original.begin() + original.size() * 2 / 3);
  cut.insert(cut.end(), original.begin(), original.end());
  size_t lost = cut.size() - original.size() / 2;
  cut.erase(cut.begin() + lost, cut.begin() + lost + 700);
  ASSERT_TRUE(WriteWholeFile(folder / "cut.flv", cut));
  EXPECT_EQ(RunPellam("--repair " + Quoted(folder / "cut.flv") + " " + Quoted(folder / "win.flv")),
            0u);
  Bytes windowsBytes = Load(folder / "win.flv");
  ASSERT_FALSE(windowsBytes.empty());
  EXPECT_EQ(Verdict(folder / "win.flv"), kExitSound);

  // The Linux program of the same source, which Wine starts natively (it gives no exit code back).
  Bytes linuxBytes;
  if (GetFileAttributesA(NativePath(PELLAM_LINUX_EXE).c_str()) == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "build the native preset first: " << PELLAM_LINUX_EXE;
  }
  std::string line = std::string(PELLAM_LINUX_EXE) + " repair " + folder.unix + "/cut.flv " +
                     folder.unix + "/linux.flv";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process));
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, 30000);
  CloseHandle(process.hProcess);
  ASSERT_TRUE(WaitForFile(folder / "linux.flv"));
  EXPECT_TRUE(Load(folder / "linux.flv") == windowsBytes)
      << "Pellam.exe --repair and pellam repair differ";
}

TEST(PellamExe, SplitAndTheExitCodes) {
  Scratch folder("wine-split");
  ASSERT_TRUE(WriteWholeFile(folder / "av.flv", Load(Fixture("av.flv"))));
  ASSERT_TRUE(WriteWholeFile(folder / "text.flv", Bytes{'n', 'o'}));
  MakeFolders(folder / "parts");
  EXPECT_EQ(
      RunPellam("--split-minutes 1 " + Quoted(folder / "av.flv") + " " + Quoted(folder / "parts")),
      0u);
  EXPECT_EQ(ListFolder(folder / "parts"), std::vector<std::string>{"av_001.flv"});
  EXPECT_EQ(Verdict(folder / "parts\\av_001.flv"), kExitSound);
  EXPECT_EQ(RunPellam("--split-mb 1 " + Quoted(folder / "av.flv") + " " + Quoted(folder / "parts")),
            0u);
  EXPECT_EQ(ListFolder(folder / "parts"),
            (std::vector<std::string>{"av_001 (2).flv", "av_001.flv"}));
  EXPECT_EQ(RunPellam("--repair " + Quoted(folder / "text.flv") + " " + Quoted(folder / "t.flv")),
            1u);
  EXPECT_EQ(RunPellamInto(folder / "usage.txt", "--split-mb many " + Quoted(folder / "av.flv") +
                                                    " " + Quoted(folder / "parts"))
                .exitCode,
            2u);
  Bytes original = Load(Fixture("av.flv"));
  ASSERT_TRUE(WriteWholeFile(folder / "cut.flv", Bytes(original.begin(), original.begin() + 4000)));
  EXPECT_EQ(RunPellam("--repair " + Quoted(folder / "cut.flv") + " " +
                      Quoted(folder / "no\\such\\x.flv")),
            3u);
  EXPECT_FALSE(PathExists(folder / "t.flv"));
}

// The forms of pellam work the same in Pellam.exe; a sound file is left alone with its own code.
TEST(PellamExe, TakesPellamsFormsAndLeavesASoundFileAlone) {
  Scratch folder("wine-forms");
  Bytes original = Load(Fixture("av.flv"));
  ASSERT_TRUE(WriteWholeFile(folder / "av.flv", original));
  ASSERT_TRUE(WriteWholeFile(folder / "cut.flv",
                             Bytes(original.begin(), original.begin() + original.size() * 3 / 4)));
  MakeFolders(folder / "parts");
  EXPECT_EQ(RunPellam("repair " + Quoted(folder / "cut.flv") + " " + Quoted(folder / "fixed.flv")),
            0u);
  EXPECT_EQ(Verdict(folder / "fixed.flv"), kExitSound);
  EXPECT_EQ(RunPellam("split --max-minutes 1 " + Quoted(folder / "av.flv") + " " +
                      Quoted(folder / "parts")),
            0u);
  EXPECT_EQ(
      RunPellam("split --max-mb 1 " + Quoted(folder / "av.flv") + " " + Quoted(folder / "parts")),
      0u);
  EXPECT_EQ(ListFolder(folder / "parts"),
            (std::vector<std::string>{"av_001 (2).flv", "av_001.flv"}));
  ProgramRun sound = RunPellamInto(folder / "out.txt", "repair " + Quoted(folder / "av.flv") + " " +
                                                           Quoted(folder / "again.flv"));
  EXPECT_EQ(sound.exitCode, 5u) << sound.output;
  EXPECT_NE(sound.output.find("nothing to repair"), std::string::npos) << sound.output;
  EXPECT_FALSE(PathExists(folder / "again.flv"));
  EXPECT_TRUE(Load(folder / "av.flv") == original);
}

// Every form the help names is one Pellam.exe takes: run each that needs no window.
TEST(PellamExe, TheHelpNamesTheFormsItTakes) {
  Scratch folder("wine-help");
  ProgramRun help = RunPellamInto(folder / "help.txt", "--help");
  EXPECT_EQ(help.exitCode, 0u);
  for (const char* form :
       {"Pellam.exe [FOLDER [0|1]]", "Pellam.exe repair IN OUT",
        "Pellam.exe split --max-mb N IN OUTDIR", "Pellam.exe split --max-minutes N IN OUTDIR",
        "Pellam.exe --repair IN OUT", "Pellam.exe --split-mb N IN OUTDIR",
        "Pellam.exe --split-minutes N IN OUTDIR", "Pellam.exe --version"}) {
    EXPECT_NE(help.output.find(std::string(form) + "\n"), std::string::npos) << form;
  }
  ProgramRun version = RunPellamInto(folder / "version.txt", "--version");
  EXPECT_EQ(version.output, "pellam " NORVANE_VERSION_DOTTED "\n");
}

// A usage error goes where the starter reads; with nowhere to go (started from Explorer or a
// shortcut), a box shows it and the exit code is still 2.
TEST(PellamExe, AUsageErrorWithoutAConsoleIsShownInABox) {
  Scratch folder("wine-usage");
  ProgramRun redirected = RunPellamInto(folder / "usage.txt", "split --max-mb many in.flv parts");
  EXPECT_EQ(redirected.exitCode, 2u);
  EXPECT_NE(redirected.output.find("the limit must be a whole number"), std::string::npos)
      << redirected.output;
  EXPECT_NE(redirected.output.find("usage: Pellam.exe"), std::string::npos);

  Started started;
  ASSERT_TRUE(StartPellam("--bogus", nullptr, started));
  HWND box = FindProcessWindow(started.process.dwProcessId, "#32770", nullptr, 20000);
  ASSERT_NE(box, nullptr) << "no box for the usage error";
  EXPECT_EQ(ReadUntil([&] { return WindowTextOf(box); }, std::string("Pellam")), "Pellam");
  const std::string error = "Pellam: unknown option: --bogus\n";
  std::string text = ReadUntil(
      [&] { return WindowTextOf(GetDlgItem(box, 0xFFFF)).substr(0, error.size()); }, error);
  EXPECT_EQ(text, error);
  EXPECT_NE(WindowTextOf(GetDlgItem(box, 0xFFFF)).find("Pellam.exe split --max-mb N IN OUTDIR"),
            std::string::npos);
  EXPECT_EQ(WaitForSingleObject(started.process.hProcess, 0), DWORD(WAIT_TIMEOUT))
      << "the program waits for the box";
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(started.WaitForExit(), 2u);
}

// ---- the window, driven from this process as a user would ----

// Selects every row of a list view in another process: the item travels in that process's memory.
void SelectAllRows(HWND list, HANDLE process) {
  LVITEMA item = {};
  item.stateMask = LVIS_SELECTED;
  item.state = LVIS_SELECTED;
  void* remote = VirtualAllocEx(process, nullptr, sizeof item, MEM_COMMIT, PAGE_READWRITE);
  ASSERT_NE(remote, nullptr);
  WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(remote));
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = 30000) {
  DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(20);
  }
  return true;
}

// Clicks a command button and waits until the job it started has written its lines. A click that
// opens a message box instead gives up after a while rather than waiting for it forever.
void RunFromWindow(HWND window, int button, LRESULT linesBefore, LRESULT newLines) {
  HWND results = GetDlgItem(window, IDC_PELLAM_RESULTS);
  DWORD_PTR answer = 0;
  EXPECT_NE(SendMessageTimeoutA(GetDlgItem(window, button), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 10000,
                                &answer),
            0);
  EXPECT_TRUE(WaitUntil([&] {
    return SendMessageA(results, LB_GETCOUNT, 0, 0) >= linesBefore + newLines &&
           IsWindowEnabled(GetDlgItem(window, IDC_PELLAM_REPAIR));
  }));
}

TEST(PellamWindow, StartedAsNorvaneStartsIt) {
  Scratch scratch("wine-window");
  std::string folder = scratch / "録画 フォルダ";
  MakeFolders(folder + "\\sub");
  Bytes original = Load(Fixture("av.flv"));
  ASSERT_TRUE(WriteWholeFile(folder + "\\sound.flv", original));
  ASSERT_TRUE(WriteWholeFile(folder + "\\表.flv",
                             Bytes(original.begin(), original.begin() + original.size() / 2)));
  ASSERT_TRUE(WriteWholeFile(folder + "\\sub\\video.flv", Load(Fixture("video.flv"))));
  ASSERT_TRUE(WriteWholeFile(folder + "\\notes.txt", Bytes{'x'}));

  char parameters[MAX_PATH * 2];
  ASSERT_TRUE(BuildToolParameters(folder.c_str(), parameters, sizeof parameters));
  std::string line = "\"" + PellamExe() + "\" " + std::string(parameters);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessA(PellamExe().c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &process));
  CloseHandle(process.hThread);
  // Whatever fails below, the program does not outlive the test.
  struct Ender {
    HANDLE process;
    ~Ender() {
      if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) TerminateProcess(process, 1);
      CloseHandle(process);
    }
  } ender{process.hProcess};
  HWND window = FindProcessWindow(process.dwProcessId, kPellamWindowClass, "Pellam");
  ASSERT_NE(window, nullptr);
  // The window can be found while it is still being made: its controls exist once it is shown.
  ASSERT_TRUE(ReadUntil([&] { return IsWindowVisible(window) != FALSE; }, true, 20000));
  HWND list = GetDlgItem(window, IDC_PELLAM_LIST);
  ASSERT_NE(list, nullptr);
  HWND status = GetDlgItem(window, IDC_PELLAM_STATUS);
  auto rows = [&] { return SendMessageA(list, LVM_GETITEMCOUNT, 0, 0); };
  // The three FLV files, the one in the subfolder too; the text file is no row.
  ASSERT_EQ(ReadUntil(rows, LRESULT(3), 60000), 3)
      << WindowTextOf(status) << " " << WindowTextOf(GetDlgItem(window, IDC_PELLAM_PATH));
  EXPECT_EQ(ReadUntil([&] { return WindowTextOf(status); }, std::string("3 件"), 20000), "3 件");

  SelectAllRows(list, process.hProcess);
  SendMessageA(GetDlgItem(window, IDC_PELLAM_LIMIT), CB_SETCURSEL, 5,
               0);  // 15 minutes: one part each
  RunFromWindow(window, IDC_PELLAM_SPLIT, 0, 3);
  EXPECT_EQ(Verdict(folder + "\\sound_001.flv"), kExitSound);
  EXPECT_EQ(Verdict(folder + "\\表_001.flv"), kExitSound);
  EXPECT_EQ(Verdict(folder + "\\sub\\video_001.flv"), kExitSound);

  // The list refreshed: the parts are listed too. Repair every row.
  ASSERT_EQ(ReadUntil(rows, LRESULT(6), 60000), 6) << WindowTextOf(status);
  SelectAllRows(list, process.hProcess);
  RunFromWindow(window, IDC_PELLAM_REPAIR, 3, 6);
  // Only the cut file needed a repair: the sound ones and the parts got no copy.
  EXPECT_EQ(Verdict(folder + "\\表_修復.flv"), kExitSound);
  EXPECT_EQ(ListFolder(folder),
            (std::vector<std::string>{"notes.txt", "sound.flv", "sound_001.flv", "sub", "表.flv",
                                      "表_001.flv", "表_修復.flv"}));
  EXPECT_EQ(ListFolder(folder + "\\sub"), (std::vector<std::string>{"video.flv", "video_001.flv"}));
  Bytes after = Load(folder + "\\sound.flv");
  EXPECT_TRUE(after == original) << "an input is never changed";

  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
}

// The visible top-level windows of other processes than these two: class, caption and window.
struct ForeignWindow {
  std::string className;
  std::string caption;
  HWND window;
};

struct ForeignQuery {
  DWORD pellam;
  std::vector<ForeignWindow> found;
};

BOOL CALLBACK CollectForeignWindow(HWND window, LPARAM parameter) {
  ForeignQuery* query = reinterpret_cast<ForeignQuery*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == GetCurrentProcessId() || owner == query->pellam || !IsWindowVisible(window))
    return TRUE;
  char className[256] = "";
  GetClassNameA(window, className, sizeof className);
  query->found.push_back({className, WindowTextOf(window), window});
  return TRUE;
}

std::vector<ForeignWindow> ForeignWindows(DWORD pellam) {
  ForeignQuery query{pellam, {}};
  EnumWindows(CollectForeignWindow, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

// A double click on a row as the mouse gives it, at the middle of the row's first column.
void DoubleClickRow(HWND list, HANDLE process, int row) {
  RECT bounds = {};
  bounds.left = LVIR_LABEL;
  void* remote = VirtualAllocEx(process, nullptr, sizeof bounds, MEM_COMMIT, PAGE_READWRITE);
  ASSERT_NE(remote, nullptr);
  WriteProcessMemory(process, remote, &bounds, sizeof bounds, nullptr);
  SendMessageA(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(remote));
  ReadProcessMemory(process, remote, &bounds, sizeof bounds, nullptr);
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  DoubleClickAt(list, bounds);
}

TEST(PellamWindow, ADoubleClickOnARowShowsTheFileInItsFolder) {
  Scratch scratch("wine-show");
  std::string folder = scratch / "録画, 2 本";
  MakeFolders(folder);
  ASSERT_TRUE(WriteWholeFile(folder + "\\番組.flv", Load(Fixture("av.flv"))));
  std::string line = "\"" + PellamExe() + "\" \"" + folder + "\" 1";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessA(PellamExe().c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &process));
  CloseHandle(process.hThread);
  Started started;
  started.process = process;
  HWND window = FindProcessWindow(process.dwProcessId, kPellamWindowClass, "Pellam");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(ReadUntil([&] { return IsWindowVisible(window) != FALSE; }, true, 20000));
  HWND list = GetDlgItem(window, IDC_PELLAM_LIST);
  ASSERT_EQ(
      ReadUntil([&] { return SendMessageA(list, LVM_GETITEMCOUNT, 0, 0); }, LRESULT(1), 60000), 1);
  auto explorerOnFolder = [&] {
    for (const ForeignWindow& shown : ForeignWindows(process.dwProcessId)) {
      if (shown.className == "ExplorerWClass" && shown.caption == "録画, 2 本") return shown.window;
    }
    return HWND(nullptr);
  };
  ASSERT_EQ(explorerOnFolder(), nullptr);
  DoubleClickRow(list, process.hProcess, 0);
  // Explorer opens on the file's folder: the comma in its name did not split the argument.
  HWND explorer = nullptr;
  WaitUntil([&] { return (explorer = explorerOnFolder()) != nullptr; }, 20000);
  std::string seen;
  for (const ForeignWindow& shown : ForeignWindows(process.dwProcessId))
    seen += shown.className + " [" + shown.caption + "] ";
  ASSERT_NE(explorer, nullptr) << "no Explorer on the row's folder; seen: " << seen;
  PostMessageA(explorer, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return IsWindow(explorer) == FALSE; }, 10000));
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(started.WaitForExit(10000), 0u);
}

// Pellam.exe started on folder (UTF-16, as a shortcut hands it over), ended when the test ends.
struct PellamStarted {
  PROCESS_INFORMATION process = {};
  HWND window = nullptr;
  explicit PellamStarted(const std::wstring& arguments) {
    if (!StartWide(PellamExe(), arguments, process)) return;
    window = FindProcessWindow(process.dwProcessId, kPellamWindowClass, "Pellam", 20000);
    if (window != nullptr) ReadUntil([&] { return IsWindowVisible(window) != FALSE; }, true, 20000);
  }
  ~PellamStarted() {
    if (process.hProcess == nullptr) return;
    if (window != nullptr) PostMessageA(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 10000) == WAIT_TIMEOUT)
      TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  std::string Status() const { return WindowTextOf(GetDlgItem(window, IDC_PELLAM_STATUS)); }
};

// The same start folders as Norvane's and Orsett's, refused or taken the same way.
TEST(PellamWindow, RefusesAStartFolderThatReachesAnotherAndTakesACommaWhole) {
  for (const StartFolderCase& c : kStartFolderCases) {
    StartFolderTree tree;
    std::string before = tree.Checksums();
    PellamStarted pellam(L"\"" + tree.WidePath(c.name) + L"\" 1");
    ASSERT_NE(pellam.window, nullptr) << c.name;
    HWND path = GetDlgItem(pellam.window, IDC_PELLAM_PATH);
    if (c.refused) {
      std::wstring message = AnswerProcessBox(pellam.process.dwProcessId);
      EXPECT_NE(message.find(L"\n" + tree.WidePath(c.name)), std::wstring::npos) << c.name;
      EXPECT_EQ(WindowTextOf(path), "") << c.name;
      EXPECT_EQ(pellam.Status().rfind("0 件", 0), 0u) << pellam.Status();
    } else {
      std::string taken = tree.tree() + "\\" + c.name;
      EXPECT_EQ(ReadUntil([&] { return WindowTextOf(path); }, taken), taken);
      EXPECT_EQ(ReadUntil([&] { return pellam.Status(); }, std::string("2 件"), 20000), "2 件");
    }
    EXPECT_EQ(before, tree.Checksums()) << c.name;
  }
}

// The list holds the user's FLV files only: no link that leads elsewhere inside the folder, nothing
// in the recycle bin or the volume's own folder.
TEST(PellamWindow, TheListPassesOverLinksInsideAndTheSystemsFolders) {
  TempFolder folder;
  UnixEntries entries;
  entries.folders = {"docs", "$Recycle.Bin/S-1-5-21", "sub/System Volume Information", "RECYCLER"};
  entries.files = {{"docs/thesis.docx", "text"},
                   {"$Recycle.Bin/S-1-5-21/$R0001.flv", "binned"},
                   {"sub/System Volume Information/x.flv", "system"},
                   {"RECYCLER/y.flv", "binned"},
                   {"own.flv", "own"}};
  entries.links = {{"video.flv", folder / "docs\\thesis.docx"}};
  ASSERT_TRUE(MakeFolders(folder / "docs"));  // so that Wine can name the link's target
  ASSERT_TRUE(MakeUnixEntries(folder.path(), entries));
  PellamStarted pellam(L"\"" + WideFromUtf8Text(folder.path()) + L"\" 1");
  ASSERT_NE(pellam.window, nullptr);
  EXPECT_EQ(ReadUntil([&] { return pellam.Status(); }, std::string("1 件"), 20000), "1 件");
}

// Explorer shows Pellam.exe with a Japanese version resource of its own and its icon.
TEST(PellamResource, VersionStringsAndIcon) {
  std::string data = ReadVersionResource(PellamExe());
  ASSERT_FALSE(data.empty());
  EXPECT_EQ("ペラム (FLVの修復と分割)", VersionString(data, "FileDescription"));
  EXPECT_EQ(NORVANE_VERSION_DOTTED, VersionString(data, "FileVersion"));
  EXPECT_EQ("Pellam.exe", VersionString(data, "OriginalFilename"));
  ExpectReleaseVersionInfo(data);
  HMODULE module = LoadLibraryExA(PellamExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(1), reinterpret_cast<LPCSTR>(RT_GROUP_ICON)),
            nullptr);
  FreeLibrary(module);
}

}  // namespace
