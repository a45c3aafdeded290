// The start folders every program must refuse or take whole, and a tree made from Linux for them.
#include "testing/start_folder_tree.h"

#include <gtest/gtest.h>

// Sets up folders whose names a lossy or trimming path conversion would turn into a sibling's, and
// carries those names to other programs in UTF-16. A shell script makes the tree, because Linux
// takes such names as they are. Checksums taken before and after a run then show whether any
// folder was touched.
const std::vector<StartFolderCase> kStartFolderCases = {
    {"a\xc2\xa5"
     "b",
     "a/b", true},
    {"rec.", "rec", true},
    {"rec ", "rec", true},
    {"x,y", "x", false},
};

StartFolderTree::StartFolderTree() {
  std::string script = "cd '" + UnixPath(folder_.path()) + "' || exit 1\n";
  const char* const folders[] = {
      "tree/a\xc2\xa5"
      "b",
      "tree/a/b",
      "tree/rec.",
      "tree/rec ",
      "tree/rec",
      "tree/x,y",
      "tree/x",
      "beside"};
  for (const char* folder : folders) {
    std::string quoted = "'" + std::string(folder) + "'";
    // Each file's second line names its folder, so files of different folders have different
    // checksums: tree/rec/one.flv holds "exit=1" and then "tree/rec".
    script += "mkdir -p -- " + quoted + " && for f in one two; do printf 'exit=1\\n%s\\n' " +
              quoted + " > " + quoted + "/$f.flv; done\n";
  }
  EXPECT_TRUE(RunUnixShellScript(script));
}

std::wstring StartFolderTree::WidePath(const char* name) const {
  return WideFromUtf8Text(tree() + "\\" + name);
}

std::string StartFolderTree::Checksums() const {
  return UnixTreeChecksums(tree()) + "--\n" + UnixTreeChecksums(beside());
}

std::wstring WideFromUtf8Text(const std::string& text) {
  int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &wide[0], length);
  // The length counts the closing zero, which is cut off here: "x,y" gives 4 and leaves 3
  // characters.
  wide.resize(static_cast<size_t>(length > 0 ? length - 1 : 0));
  return wide;
}

std::string AnsiWithQuestionMarks(const std::wstring& wide) {
  std::string ansi;
  for (wchar_t c : wide) {
    // Each UTF-16 unit is converted alone and back again, and is kept only if it returns
    // unchanged: "a¥b" becomes "a?b", and a surrogate pair becomes two question marks.
    WCHAR one[2] = {c, L'\0'};
    char bytes[8] = {};
    WCHAR back[2] = {};
    bool exact = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, one, -1, bytes, sizeof(bytes),
                                     nullptr, nullptr) > 0 &&
                 MultiByteToWideChar(932, 0, bytes, -1, back, 2) > 0 && back[0] == c;
    ansi += exact ? bytes : "?";
  }
  return ansi;
}

bool StartWide(const std::string& exe, const std::wstring& arguments,
               PROCESS_INFORMATION& process) {
  std::wstring wideExe = WideFromUtf8Text(exe);  // the test's own paths are plain ASCII
  std::wstring line = L"\"" + wideExe + L"\" " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  // CreateProcessW may write to the command line, hence the string's own buffer. On success the
  // caller has to close both handles in process.
  return CreateProcessW(wideExe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process) != FALSE;
}

std::wstring WideWindowTextOf(HWND window) {
  WCHAR text[1024] = {};
  DWORD_PTR ignored = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text),
                           SMTO_ABORTIFHUNG, 5000, &ignored)) {
    return std::wstring();
  }
  return text;
}

std::wstring AnswerProcessBox(DWORD processId, DWORD timeoutMs) {
  HWND box = FindProcessWindow(processId, "#32770", nullptr, timeoutMs);
  if (box == nullptr) return std::wstring();
  // The box is found as soon as it exists; its text is set a moment later. 0xFFFF is its text.
  std::wstring text;
  PumpUntil(
      [&] {
        text = WideWindowTextOf(GetDlgItem(box, 0xFFFF));
        return !text.empty();
      },
      5000);
  // OK is posted even when no text came within the five seconds, so the box does not stay open.
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  return text;
}
