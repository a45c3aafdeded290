// Helpers for the Windows tests: temporary trees, files, the recycle bin on disk, child processes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A Linux path as Wine's drive Z: shows it ("/a/b" -> "Z:\a\b").
std::string WindowsPathOf(const std::string& unixPath);

// The stand-in checker and tool built beside the tests, as Windows paths.
std::string FakeCheckerPath();
std::string FakeToolPath();

// A fresh, empty folder for one test, removed again when it goes out of scope.
// It lies under NORVANE_TEST_ROOT (set by the test run) so that it shares a
// file system with the recycle bin.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  // path() joined with a relative path written with backslashes.
  std::string operator/(const std::string& relative) const;

 private:
  std::string path_;
};

bool WriteTextFile(const std::string& path, const std::string& content);
std::string ReadTextFile(const std::string& path);
bool MakeFolders(const std::string& path);  // every missing folder of the path
bool PathExists(const std::string& path);
void RemoveTree(const std::string& path);

// Names of the entries in a folder, sorted; "." and ".." left out.
std::vector<std::string> ListFolder(const std::string& path);

// The recycle bin as Wine keeps it: $XDG_DATA_HOME/Trash.
std::string TrashFilesFolder();
std::vector<std::string> TrashedNames();
void EmptyTrash();

// Runs a command line, waits, and returns the exit code (0xFFFFFFFF if it could not start).
DWORD RunAndWait(const std::string& application, const std::string& commandLine,
                 DWORD timeoutMs = 30000);

// Sets FILETIME write time of a file.
bool SetWriteTime(const std::string& path, ULONGLONG fileTime);

// Pumps the calling thread's messages until done() is true or timeoutMs passes.
template <typename Done>
bool PumpUntil(Done done, DWORD timeoutMs = 20000) {
  DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeoutMs) return false;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  return true;
}

// The text of a window of any process, asked for with WM_GETTEXT (GetWindowTextA does not ask
// a window of another process); "" when the window does not answer within a few seconds.
std::string WindowTextOf(HWND window);

// A double click as the mouse gives it, at the middle of bounds (client coordinates of window).
void DoubleClickAt(HWND window, const RECT& bounds);

// Reads until read() gives wanted or timeoutMs passes, and returns the last value read, so
// that a test asserts on what it saw. Another process fills its windows in its own time:
// a window can be found before its caption, its text or its results are in place.
template <typename Read, typename Value>
Value ReadUntil(Read read, const Value& wanted, DWORD timeoutMs = 10000) {
  Value seen{};
  PumpUntil(
      [&] {
        seen = read();
        return seen == wanted;
      },
      timeoutMs);
  return seen;
}

// A top-level window of the given process (or thread) with this class and, unless
// caption is null, this caption; null when none appears within timeoutMs. Tests run
// side by side on one display, so they never look beyond their own windows.
HWND FindProcessWindow(DWORD processId, const char* className, const char* caption,
                       DWORD timeoutMs = 10000);
HWND FindThreadWindow(DWORD threadId, const char* className, const char* caption);

// Names in a folder listing as FindFirstFileA gives them, in its order; "." and ".." left out.
// pattern is a folder joined with "*.*", "*.flv" and the like.
std::vector<std::string> ListInListingOrder(const std::string& pattern);

// Makes linkPath a Linux symbolic link to target (both Windows paths without blanks;
// target must exist) by running /bin/ln, which Wine can start. Wine shows such a link
// to a folder with FILE_ATTRIBUTE_REPARSE_POINT; true once it does.
bool MakeUnixSymbolicLink(const std::string& target, const std::string& linkPath);
// Removes such a link (not what it leads to), which Wine's RemoveDirectoryA leaves in place.
void RemoveUnixSymbolicLink(const std::string& linkPath);

// The Linux path of a Windows path on drive Z: ("" when Wine cannot tell).
std::string UnixPath(const std::string& windowsPath);

// Runs script (UTF-8 bytes, as Linux names are) with /bin/sh and waits until it has run;
// Linux can make names that no Windows call can (a trailing space, "x¥..¥outside", "a?b").
bool RunUnixShellScript(const std::string& script);

// Every entry below folder with its type and link target, and every file's checksum,
// sorted: two calls give the same text exactly when nothing in the tree changed.
std::string UnixTreeChecksums(const std::string& folder);

// Files and folders whose paths exceed 259 bytes, reached through the "\\?\" prefix.
bool MakeLongPathFolder(const std::string& path);
bool WriteLongPathFile(const std::string& path, const std::string& content);
std::string ReadLongPathFile(const std::string& path);  // "" when it cannot be read
bool LongPathExists(const std::string& path);
void RemoveLongPathTree(const std::string& path);

// Creates the folder XDG_DATA_HOME names, so that Wine has a recycle bin on disk;
// without it Wine deletes for good. Call before the process first recycles anything.
bool MakeRecycleBin();

// A program file's version resource as Explorer reads it; "" when it has none.
std::string ReadVersionResource(const std::string& exe);
// One string of its Japanese Unicode table (041104b0); "(none)" when it is missing.
std::string VersionString(const std::string& resource, const char* name);
// Expects what every program of the release carries: the Japanese Unicode translation
// (0411, 1200) and the release version as the fixed version of an application.
void ExpectReleaseVersionInfo(const std::string& resource);

// Wine's recycle bin on a 256 KiB file system of its own, 200 KB of it filled, mounted at
// XDG_DATA_HOME by testing/full_bin.sh (as root) and unmounted again when it goes out of scope.
// The test program's XDG_DATA_HOME must name a folder only this program uses.
class FullRecycleBin {
 public:
  FullRecycleBin();
  ~FullRecycleBin();
  FullRecycleBin(const FullRecycleBin&) = delete;
  FullRecycleBin& operator=(const FullRecycleBin&) = delete;
  bool mounted() const { return whyNot_.empty(); }
  const std::string& whyNot() const { return whyNot_; }
  // Takes the last free block as well, and gives the room back.
  bool Fill();
  bool Unfill();
  // Every entry of the bin's Trash folder with its checksum (UnixTreeChecksums).
  std::string Contents() const;

 private:
  std::string unixFolder_;
  std::string whyNot_;
};

// What UnixTreeChecksums gives for a bin holding nothing.
extern const char kEmptyTrashChecksums[];

// Watches, from a thread of its own, for any visible top-level window of this process other
// than those allowed and the boxes captioned ownCaption (the program's own questions); each one
// seen is recorded and closed with its No or Cancel, so that a test can fail instead of hang.
class ForeignWindowWatch {
 public:
  ForeignWindowWatch(std::vector<HWND> allowed, std::string ownCaption = "");
  ~ForeignWindowWatch();
  ForeignWindowWatch(const ForeignWindowWatch&) = delete;
  ForeignWindowWatch& operator=(const ForeignWindowWatch&) = delete;
  // "class: caption" of each window seen so far.
  std::vector<std::string> seen();

  struct Shared;

 private:
  Shared* shared_;
  HANDLE thread_;
};
