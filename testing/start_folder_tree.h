// The start folders every program must refuse or take whole, in a tree made from Linux beside
// the folders a wrong reading of them would reach, and what the tests need to hand them over.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "testing/win_test_support.h"

struct StartFolderCase {
  const char* name;  // the folder handed over, below the tree (UTF-8, as Linux names it)
  const char* reachedByMistake;  // the sibling that best fit, trimming or the comma would give
  bool refused;
};

// "a¥b" (U+00A5 best-fits to a backslash), "rec." and "rec " (Windows trims them) are refused;
// "x,y" (one argument) is taken whole.
extern const std::vector<StartFolderCase> kStartFolderCases;

// tree\ holds every case's folder and every sibling, each with one.flv and two.flv, the same
// bytes whose first line makes the stand-in checker call them faulty; beside\ holds the same.
class StartFolderTree {
 public:
  StartFolderTree();
  std::string tree() const { return folder_ / "tree"; }
  std::string beside() const { return folder_ / "beside"; }
  // tree\name in UTF-16: "a¥b" has no Shift-JIS form.
  std::wstring WidePath(const char* name) const;
  // UnixTreeChecksums of the tree and of the folder beside it.
  std::string Checksums() const;

 private:
  TempFolder folder_;
};

std::wstring WideFromUtf8Text(const std::string& text);
// The ANSI path of a wide one, '?' where the code page has no exact form.
std::string AnsiWithQuestionMarks(const std::wstring& wide);

// Starts exe with the command line "exe" arguments (UTF-16), so that a name without a Shift-JIS
// form arrives as it is.
bool StartWide(const std::string& exe, const std::wstring& arguments, PROCESS_INFORMATION& process);

// A window's text asked for in UTF-16; "" when it does not answer within a few seconds.
std::wstring WideWindowTextOf(HWND window);

// The text of a message box of process, read in UTF-16 and closed with OK; "" when no box came
// within timeoutMs.
std::wstring AnswerProcessBox(DWORD processId, DWORD timeoutMs = 10000);
