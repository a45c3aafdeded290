// Helpers for the Windows tests: temporary trees, files, the recycle bin on disk, child processes.
#include "testing/win_test_support.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include <gtest/gtest.h>
#include <process.h>
#include <shlwapi.h>

#include "norvane_version.h"

namespace {

// Does the tests' chores through Windows calls and, where the Linux side is needed, through
// programs that Wine starts. Those report back through files: RunUnixShellScript waits for a
// marker, and UnixTreeChecksums and FullRecycleBin read a result from a TempFolder. Trees are
// removed by their wide names, so odd names stay intact. The recycle bin is looked for on disk,
// below the folder that XDG_DATA_HOME names. Window searches pass a WindowQuery through the
// enumeration, while ForeignWindowWatch runs a thread of its own, whose state must outlive it.
std::string EnvironmentValue(const char* name) {
  char value[MAX_PATH * 2];
  DWORD length = GetEnvironmentVariableA(name, value, sizeof(value));
  // For a value that does not fit, the call returns the size it needs, so a value too long for the
  // buffer counts as not set.
  if (length == 0 || length >= sizeof(value)) return "";
  return value;
}

// Takes over the handle and closes it whether or not the write succeeds. An invalid handle is
// accepted, so callers can pass CreateFile's result unchecked; a short write counts as a failure.
bool WriteAllAndClose(HANDLE file, const std::string& content) {
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == content.size();
}

// Closes the handle it is given. A read error ends the loop as the end of the file does, so the
// result is what was read until then, and "" may mean an empty file or one that did not open.
std::string ReadAllAndClose(HANDLE file) {
  if (file == INVALID_HANDLE_VALUE) return "";
  std::string content;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0)
    content.append(buffer, got);
  CloseHandle(file);
  return content;
}

std::string TestRoot() {
  std::string root = EnvironmentValue("NORVANE_TEST_ROOT");
  if (root.empty()) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    root = temp;
  } else if (root[0] == '/') {
    // A leading slash marks a Linux path: "/tmp/t" becomes "Z:\tmp\t".
    root = WindowsPathOf(root);
  }
  // TempFolder puts a backslash before its folder name, and GetTempPathA's result ends in one
  // already.
  if (!root.empty() && root.back() == '\\') root.pop_back();
  return root;
}

}  // namespace

std::string WindowsPathOf(const std::string& unixPath) {
  // Wine maps drive Z: to the Linux root by default, so unixPath must be absolute.
  std::string path = "Z:" + unixPath;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string FakeCheckerPath() { return WindowsPathOf(FAKE_CHECKER_EXE); }
std::string FakeToolPath() { return WindowsPathOf(FAKE_TOOL_EXE); }

TempFolder::TempFolder() {
  // Atomic, so that folders made on several threads at once get different numbers.
  static std::atomic<int> counter{0};
  std::string root = TestRoot();
  MakeFolders(root);
  for (;;) {
    char name[64];
    std::snprintf(name, sizeof(name), "\\t%lu_%d", GetCurrentProcessId(), counter++);
    path_ = root + name;
    // Fails when the name is taken, for instance by a folder left from an earlier process with the
    // same id; the next number is then tried. Process 312 starts with t312_0.
    if (CreateDirectoryA(path_.c_str(), nullptr)) break;
  }
}

TempFolder::~TempFolder() { RemoveTree(path_); }

std::string TempFolder::operator/(const std::string& relative) const {
  return path_ + "\\" + relative;
}

bool WriteTextFile(const std::string& path, const std::string& content) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  return WriteAllAndClose(file, content);
}

std::string ReadTextFile(const std::string& path) {
  // Sharing for writing lets a file be read while another handle still has it open for writing.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  return ReadAllAndClose(file);
}

bool MakeFolders(const std::string& path) {
  if (PathIsDirectoryA(path.c_str())) return true;
  char parent[MAX_PATH];
  if (path.size() >= sizeof(parent)) return false;
  lstrcpynA(parent, path.c_str(), sizeof(parent));
  // Parents are made first, down from the root: for "Z:\a\b" this makes "Z:\a" and stops at "Z:\".
  // A failure here needs no check, since the last step then fails as well.
  if (PathRemoveFileSpecA(parent) && parent[0] != '\0' && !PathIsRootA(parent)) MakeFolders(parent);
  // The second test covers a folder that someone else created after the first look.
  return CreateDirectoryA(path.c_str(), nullptr) || PathIsDirectoryA(path.c_str());
}

bool PathExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void RemoveTree(const std::string& path) { RemoveLongPathTree(path); }

std::vector<std::string> ListFolder(const std::string& path) {
  std::vector<std::string> names = ListInListingOrder(path + "\\*");
  // Sorted, so that a comparison does not depend on the order in which the file system lists;
  // ListInListingOrder keeps that order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string TrashFilesFolder() {
  std::string dataHome = EnvironmentValue("XDG_DATA_HOME");
  if (dataHome.empty()) return "";
  return WindowsPathOf(dataHome) + "\\Trash\\files";
}

std::vector<std::string> TrashedNames() { return ListFolder(TrashFilesFolder()); }

void EmptyTrash() {
  std::string dataHome = EnvironmentValue("XDG_DATA_HOME");
  if (dataHome.empty()) return;
  std::string trash = WindowsPathOf(dataHome) + "\\Trash";
  // The trash keeps a record in info for each item in files, so both are emptied; the two folders
  // themselves stay.
  for (const char* part : {"\\files", "\\info"}) {
    for (const std::string& name : ListFolder(trash + part)) RemoveTree(trash + part + "\\" + name);
  }
}

DWORD RunAndWait(const std::string& application, const std::string& commandLine, DWORD timeoutMs) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  // CreateProcessA may write to the command line, so it gets a copy. With an empty application the
  // program is taken from the first word of that line.
  std::string line = commandLine;
  if (!CreateProcessA(application.empty() ? nullptr : application.c_str(), &line[0], nullptr,
                      nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return 0xFFFFFFFF;
  }
  CloseHandle(process.hThread);
  // Returned both when the program did not start and when it ran out of time: 0xFFFFFFFE is the
  // code the killed process gets, and it is not read back.
  DWORD exitCode = 0xFFFFFFFF;
  if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &exitCode);
  } else {
    TerminateProcess(process.hProcess, 0xFFFFFFFE);
  }
  CloseHandle(process.hProcess);
  return exitCode;
}

bool SetWriteTime(const std::string& path, ULONGLONG fileTime) {
  // FILE_FLAG_BACKUP_SEMANTICS is what allows a folder to be opened, so the time of a folder can
  // be set too.
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILETIME time;
  // fileTime counts 100-nanosecond steps since 1601 in UTC and is split into halves:
  // 0x01D0000012345678 gives the low part 0x12345678 and the high part 0x01D00000.
  time.dwLowDateTime = static_cast<DWORD>(fileTime);
  time.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
  BOOL ok = SetFileTime(file, nullptr, nullptr, &time);
  CloseHandle(file);
  return ok != FALSE;
}

namespace {

// What a search looks for, and its answer. A null caption matches any caption, found stays null
// without a match, and processId is not used when searching a thread's windows.
struct WindowQuery {
  DWORD processId;
  const char* className;
  const char* caption;
  HWND found;
};

bool Matches(HWND window, const WindowQuery& query) {
  char className[64] = {};
  GetClassNameA(window, className, sizeof(className));
  // The class is compared first, so that captions are read only from windows of that class: for a
  // window of this process, GetWindowText sends a message and waits for the window's thread.
  if (lstrcmpA(className, query.className) != 0) return false;
  if (query.caption == nullptr) return true;
  char caption[256] = {};
  GetWindowTextA(window, caption, sizeof(caption));
  return lstrcmpA(caption, query.caption) == 0;
}

BOOL CALLBACK MatchProcessWindow(HWND window, LPARAM parameter) {
  auto* query = reinterpret_cast<WindowQuery*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != query->processId || !Matches(window, *query)) return TRUE;
  query->found = window;
  // FALSE ends the enumeration, so the first match is the one kept.
  return FALSE;
}

BOOL CALLBACK MatchThreadWindow(HWND window, LPARAM parameter) {
  auto* query = reinterpret_cast<WindowQuery*>(parameter);
  if (!Matches(window, *query)) return TRUE;
  query->found = window;
  return FALSE;
}

}  // namespace

void DoubleClickAt(HWND window, const RECT& bounds) {
  // The middle of bounds, which must be in the window's client coordinates: left 10 and right 30
  // give x = 20.
  LPARAM at = MAKELPARAM((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
  // The order Windows uses for a real double click, in which the second press arrives as
  // WM_LBUTTONDBLCLK. The messages are sent directly, so the mouse pointer does not move, and each
  // is handled before the next.
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(window, WM_LBUTTONUP, 0, at);
  SendMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  SendMessageA(window, WM_LBUTTONUP, 0, at);
}

std::string WindowTextOf(HWND window) {
  char text[1024] = {};
  DWORD_PTR copied = 0;
  // With a time limit, so that a window whose thread hangs cannot hold up the test for good.
  if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text),
                           SMTO_ABORTIFHUNG, 5000, &copied)) {
    return "";
  }
  // The count is the window's own answer, so it is capped at what the buffer can hold.
  return std::string(text, std::min<size_t>(copied, sizeof(text) - 1));
}

HWND FindProcessWindow(DWORD processId, const char* className, const char* caption,
                       DWORD timeoutMs) {
  WindowQuery query = {processId, className, caption, nullptr};
  DWORD start = GetTickCount();
  for (;;) {
    EnumWindows(MatchProcessWindow, reinterpret_cast<LPARAM>(&query));
    // Checked after the search, so even a time-out of 0 looks once. The unsigned difference also
    // holds when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    if (query.found != nullptr || GetTickCount() - start >= timeoutMs) return query.found;
    Sleep(20);
  }
}

HWND FindThreadWindow(DWORD threadId, const char* className, const char* caption) {
  WindowQuery query = {0, className, caption, nullptr};
  EnumThreadWindows(threadId, MatchThreadWindow, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

std::vector<std::string> ListInListingOrder(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA(pattern.c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = entry.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return names;
}

namespace {

std::wstring Widen(const std::string& text) {
  int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  // length counts the closing zero: "ab" gives 3 and a string of 2, and the second call writes its
  // zero over the string's own terminator.
  std::wstring wide(length > 0 ? length - 1 : 0, L'\0');
  if (length > 1) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], length);
  return wide;
}

// The prefix switches off Windows' path parsing and the MAX_PATH limit, so path must be absolute,
// use backslashes and hold no "." or ".." parts.
std::wstring LongPathOf(const std::string& path) { return L"\\\\?\\" + Widen(path); }

// longPath carries the "\\?\" prefix, so names ending in a space or a dot are taken as they are.
void RemoveTreeByWideName(const std::wstring& longPath) {
  DWORD attributes = GetFileAttributesW(longPath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // A read-only file or folder would refuse to be deleted.
  SetFileAttributesW(longPath.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    DeleteFileW(longPath.c_str());
    return;
  }
  // A link to a folder is not entered but removed itself below, so the files it points to stay.
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((longPath + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") RemoveTreeByWideName(longPath + L"\\" + name);
      } while (FindNextFileW(find, &entry));
      // Closed before the folder is removed, because an open search would keep it in use.
      FindClose(find);
    }
  }
  RemoveDirectoryW(longPath.c_str());
}

// Wine's own export that turns a Windows path into the Linux one.
std::string UnixPathOf(const std::string& path) {
  using ToUnix = char*(CDECL*)(const WCHAR*);
  FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
  auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(found));
  // Only Wine has this export. Elsewhere the result is "", which the helpers that need a Linux
  // path turn into a failure.
  if (toUnix == nullptr) return "";
  char* unixPath = toUnix(Widen(path).c_str());
  if (unixPath == nullptr) return "";
  std::string result = unixPath;
  // Wine allocates the name on the process heap, so it is freed there once it has been copied.
  HeapFree(GetProcessHeap(), 0, unixPath);
  return result;
}

// Starts a Linux program, which Wine runs natively, and waits for it.
bool RunUnixProgram(std::string commandLine) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  // Waits at most ten seconds and ignores the outcome: true means only that the program was
  // started, so callers look for its effect.
  WaitForSingleObject(process.hProcess, 10000);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace

bool MakeUnixSymbolicLink(const std::string& target, const std::string& linkPath) {
  std::string unixTarget = UnixPathOf(target);
  std::string unixLink = UnixPathOf(linkPath);
  if (unixTarget.empty() || unixLink.empty()) return false;
  if (!RunUnixProgram("/bin/ln -s " + unixTarget + " " + unixLink)) return false;
  // Wine gives no exit code for a Linux program, so look for the link itself.
  for (int attempt = 0; attempt < 200; ++attempt) {
    DWORD attributes = GetFileAttributesA(linkPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      return true;
    Sleep(10);
  }
  return false;
}

void RemoveUnixSymbolicLink(const std::string& linkPath) {
  std::string unixLink = UnixPathOf(linkPath);
  if (!unixLink.empty()) RunUnixProgram("/bin/rm -f " + unixLink);
  for (int attempt = 0; attempt < 200 && PathExists(linkPath); ++attempt) Sleep(10);
}

std::string UnixPath(const std::string& windowsPath) { return UnixPathOf(windowsPath); }

bool RunUnixShellScript(const std::string& script) {
  // Holds the script and its marker, and is removed with them on return.
  TempFolder scratch;
  std::string done = scratch / "done";
  std::string unixDone = UnixPathOf(done);
  std::string unixScript = UnixPathOf(scratch / "script.sh");
  if (unixDone.empty() || unixScript.empty()) return false;
  // The added last line creates the empty marker file. A script that leaves early, as with "||
  // exit 1", does not reach it, so the result is false once the wait is over. True means that the
  // end was reached, not that each command succeeded.
  if (!WriteTextFile(scratch / "script.sh", script + "\n: > '" + unixDone + "'\n")) return false;
  if (!RunUnixProgram("/bin/sh " + unixScript)) return false;
  // Wine gives no exit code for a Linux program: the script's last line says it has run.
  for (int attempt = 0; attempt < 1000 && !PathExists(done); ++attempt) Sleep(10);
  return PathExists(done);
}

std::string UnixTreeChecksums(const std::string& folder) {
  TempFolder scratch;
  // The sums are written outside folder, so that the output does not list itself.
  std::string unixFolder = UnixPathOf(folder), unixOut = UnixPathOf(scratch / "sums");
  if (unixFolder.empty() || unixOut.empty()) return "";
  // One line for each entry with its type, path and link target, and one md5 line for each file.
  // Sorting in the C locale gives equal trees equal text, so two results can be compared as
  // strings.
  std::string script = "cd '" + unixFolder +
                       "' || exit 1\n"
                       "{ find . -mindepth 1 -printf '%y %P -> %l\\n'; "
                       "find . -type f -exec md5sum {} +; } | LC_ALL=C sort > '" +
                       unixOut + "'";
  if (!RunUnixShellScript(script)) return "";
  return ReadTextFile(scratch / "sums");
}

bool MakeLongPathFolder(const std::string& path) {
  // Makes only the last folder of path, so unlike with MakeFolders the parent must exist.
  return CreateDirectoryW(LongPathOf(path).c_str(), nullptr) ||
         GetLastError() == ERROR_ALREADY_EXISTS;
}

bool WriteLongPathFile(const std::string& path, const std::string& content) {
  HANDLE file = CreateFileW(LongPathOf(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  return WriteAllAndClose(file, content);
}

std::string ReadLongPathFile(const std::string& path) {
  HANDLE file = CreateFileW(LongPathOf(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  return ReadAllAndClose(file);
}

bool LongPathExists(const std::string& path) {
  return GetFileAttributesW(LongPathOf(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Works on the real UTF-16 names throughout: a name read back through the code page
// could turn into another path ("x¥..¥outside" best-fits to "x\..\outside").
void RemoveLongPathTree(const std::string& path) { RemoveTreeByWideName(LongPathOf(path)); }

bool MakeRecycleBin() {
  std::string dataHome = EnvironmentValue("XDG_DATA_HOME");
  if (dataHome.empty()) return false;
  return MakeFolders(WindowsPathOf(dataHome));
}

std::string ReadVersionResource(const std::string& exe) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(exe.c_str(), &handle);
  // Holds the raw block, zeros included. VerQueryValueA returns pointers into it, so it must live
  // as long as they are used.
  std::string resource(size, '\0');
  if (size == 0 || !GetFileVersionInfoA(exe.c_str(), 0, size, &resource[0])) return "";
  return resource;
}

std::string VersionString(const std::string& resource, const char* name) {
  // The language and code page of the string table, 0x0411 and 0x04b0 (1200), which are the pair
  // ExpectReleaseVersionInfo checks.
  std::string key = std::string("\\StringFileInfo\\041104b0\\") + name;
  char* text = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(resource.data(), key.c_str(), reinterpret_cast<void**>(&text), &length))
    return "(none)";
  return text;
}

void ExpectReleaseVersionInfo(const std::string& resource) {
  WORD* translation = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(resource.data(), "\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  // Two WORDs of two bytes each, checked before both are read. A failed ASSERT leaves only this
  // function, so the calling test goes on.
  ASSERT_GE(length, 4u);
  EXPECT_EQ(0x0411, translation[0]);
  EXPECT_EQ(1200, translation[1]);

  VS_FIXEDFILEINFO* fixed = nullptr;
  ASSERT_TRUE(VerQueryValueA(resource.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  // MAKELONG takes the low half first, so the major number ends up on top: version 2.5 would give
  // 0x00020005.
  EXPECT_EQ(static_cast<DWORD>(MAKELONG(NORVANE_VERSION_MINOR, NORVANE_VERSION_MAJOR)),
            fixed->dwFileVersionMS);
  EXPECT_EQ(static_cast<DWORD>(MAKELONG(NORVANE_VERSION_TWEAK, NORVANE_VERSION_PATCH)),
            fixed->dwFileVersionLS);
  EXPECT_EQ(static_cast<DWORD>(VFT_APP), fixed->dwFileType);
}

// What UnixTreeChecksums returns for a trash with just its two empty folders: the link target
// after the arrow is blank, and without files there are no md5 lines.
const char kEmptyTrashChecksums[] = "d files -> \nd info -> \n";

namespace {

std::string FullBinScript(const std::string& action, const std::string& unixFolder) {
  return std::string("sh '") + FULL_BIN_SCRIPT + "' " + action + " '" + unixFolder + "'";
}

}  // namespace

FullRecycleBin::FullRecycleBin() {
  std::string dataHome = EnvironmentValue("XDG_DATA_HOME");
  if (dataHome.empty()) {
    whyNot_ = "XDG_DATA_HOME is not set";
    return;
  }
  // Set before the mount is tried, so the destructor runs the unmount even after a mount that
  // failed; without a data folder it stays empty and nothing is undone.
  unixFolder_ = dataHome;
  TempFolder scratch;
  std::string result = scratch / "result";
  if (!RunUnixShellScript(FullBinScript("mount", unixFolder_) + " '" + UnixPathOf(result) + "'")) {
    whyNot_ = "testing/full_bin.sh did not run";
    return;
  }
  std::string said = ReadTextFile(result);
  // whyNot_ stays empty only when the script wrote exactly "mounted"; anything else it wrote
  // becomes the reason.
  if (said != "mounted\n") whyNot_ = said.empty() ? "testing/full_bin.sh said nothing" : said;
}

FullRecycleBin::~FullRecycleBin() {
  if (!unixFolder_.empty()) RunUnixShellScript(FullBinScript("unmount", unixFolder_));
}

bool FullRecycleBin::Fill() { return RunUnixShellScript(FullBinScript("fill", unixFolder_)); }
bool FullRecycleBin::Unfill() { return RunUnixShellScript(FullBinScript("unfill", unixFolder_)); }

std::string FullRecycleBin::Contents() const {
  return UnixTreeChecksums(WindowsPathOf(unixFolder_) + "\\Trash");
}

// What the watching thread and its owner share. allowed and ownCaption are filled before the
// thread starts and not changed afterwards, so they are read without the lock; seen and closed are
// used under it, and stop is atomic.
struct ForeignWindowWatch::Shared {
  std::vector<HWND> allowed;
  std::string ownCaption;
  CRITICAL_SECTION lock;
  std::vector<std::string> seen;
  std::vector<HWND> closed;
  std::atomic<bool> stop{false};
};

namespace {

// Read without a message: the window's thread may be busy, in the very call being watched.
std::string CaptionOf(HWND window) {
  WCHAR wide[512] = {};
  InternalGetWindowText(window, wide, 512);
  char caption[1024] = {};
  WideCharToMultiByte(CP_ACP, 0, wide, -1, caption, sizeof(caption), nullptr, nullptr);
  return caption;
}

std::string ClassAndCaption(HWND window) {
  char className[128] = {};
  GetClassNameA(window, className, sizeof(className));
  return std::string(className) + ": " + CaptionOf(window);
}

BOOL CALLBACK LookAtWindow(HWND window, LPARAM parameter) {
  auto& shared = *reinterpret_cast<ForeignWindowWatch::Shared*>(parameter);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
  if (std::find(shared.allowed.begin(), shared.allowed.end(), window) != shared.allowed.end())
    return TRUE;
  if (!shared.ownCaption.empty() && shared.ownCaption == CaptionOf(window)) return TRUE;
  EnterCriticalSection(&shared.lock);
  // A window stays up for several rounds, so its handle is remembered and it is recorded and
  // answered only once.
  bool known = std::find(shared.closed.begin(), shared.closed.end(), window) != shared.closed.end();
  if (!known) {
    shared.closed.push_back(window);
    shared.seen.push_back(ClassAndCaption(window));
  }
  LeaveCriticalSection(&shared.lock);
  if (!known) {
    // A Yes/No box has no Cancel button and an OK/Cancel box has no No button, so both ids are
    // posted. Posting does not wait for the window's thread, which may be busy.
    PostMessageA(window, WM_COMMAND, IDNO, 0);
    PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
  }
  return TRUE;
}

unsigned __stdcall WatchWindows(void* parameter) {
  auto& shared = *static_cast<ForeignWindowWatch::Shared*>(parameter);
  while (!shared.stop.load()) {
    EnumWindows(LookAtWindow, reinterpret_cast<LPARAM>(&shared));
    // A short pause, so that a window that is up only briefly is still likely to be seen.
    Sleep(2);
  }
  return 0;
}

}  // namespace

ForeignWindowWatch::ForeignWindowWatch(std::vector<HWND> allowed, std::string ownCaption)
    : shared_(new Shared) {
  shared_->allowed = std::move(allowed);
  shared_->ownCaption = std::move(ownCaption);
  InitializeCriticalSection(&shared_->lock);
  // Started last, when the lock and the lists are ready. Unlike with _beginthread, the handle
  // stays open, so the destructor can wait on it.
  thread_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, WatchWindows, shared_, 0, nullptr));
}

ForeignWindowWatch::~ForeignWindowWatch() {
  // The order matters: stop the thread, wait for its end, and only then free the lock and the
  // shared state it was using.
  shared_->stop.store(true);
  if (thread_ != nullptr) {
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }
  DeleteCriticalSection(&shared_->lock);
  delete shared_;
}

std::vector<std::string> ForeignWindowWatch::seen() {
  EnterCriticalSection(&shared_->lock);
  // Copied under the lock, because the watching thread may be adding to the list and moving its
  // storage.
  std::vector<std::string> copy = shared_->seen;
  LeaveCriticalSection(&shared_->lock);
  return copy;
}
