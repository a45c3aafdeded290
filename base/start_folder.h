// The folder a program is started on: which part of its arguments names it, and which names no
// program takes, since Windows would open another folder for them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The folder the arguments name and the number after it ("" and 1 when there is none).
struct StartFolderChoice {
  std::wstring folder;
  int32_t number = 1;
};

using WideFolderTest = std::function<bool(const std::wstring&)>;

// The one reading of the start line FOLDER [N] for Norvane.exe, Pellam.exe and Orsett.exe (its
// window and --list). arguments: the program's arguments after its own name (or after --list), as
// UTF-16. Two or more: the first is the folder whole, the second is read as atoi reads it, the rest
// is ignored. One: taken whole when it has no comma or names an existing folder as it stands
// (isFolder; --list says yes to every name); otherwise the text before its first comma is the
// folder and the text after it the number. The number 0 leaves the subfolders out; any other
// number, like none, takes them in.
StartFolderChoice ChooseStartFolder(const std::vector<std::wstring>& arguments,
                                    const WideFolderTest& isFolder);

// Why a folder the user named is not taken.
enum class FolderRefusal {
  None,
  NoExactName,       // no exact Shift-JIS form: a best-fit one names another folder
  EndsInSpaceOrDot,  // Windows drops a trailing space or dot and opens another folder
  TooLong,           // does not fit a path buffer whole
};

// EndsInSpaceOrDot when a name of path (the text between '\' or '/') other than "." and ".."
// ends in a space or a dot; else None. The code-page test needs Windows: start_folder_windows.h.
FolderRefusal RefusalOfNames(const std::wstring& path);

// The Japanese sentence (Shift-JIS) that says why; the folder's name follows it on a line of its
// own. "" for None.
const char* FolderRefusalText(FolderRefusal refusal);
