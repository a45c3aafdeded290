// The folders a user hands a program (its start line, a drop, the folder dialog) read in their
// wide forms, and taken only when their Shift-JIS form names the very same folder.
#pragma once

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "base/options.h"
#include "base/start_folder.h"

// The arguments of a command line after the program's own name, split as the platform splits them.
std::vector<std::wstring> ArgumentsOfCommandLine(const wchar_t* commandLine);
// This process's: GetCommandLineW.
std::vector<std::wstring> ProgramArguments();

bool IsExistingFolderW(const std::wstring& path);

// A folder as the user gave it, with the reason when it is not taken.
struct TakenFolder {
  char path[kPathSize];  // its exact Shift-JIS form; "" when refused or when none was given
  std::wstring given;    // as the user named it, for the message
  FolderRefusal refusal;
};

// given made absolute against the current folder unless it is fully qualified, then taken
// exactly: refused when a name ends in a space or a dot (tested before the platform trims
// them), when it has no exact Shift-JIS form or when that does not fit a path buffer.
TakenFolder TakeFolder(const std::wstring& given);

// The start line's folder (ChooseStartFolder, then TakeFolder) and its number.
TakenFolder TakeStartFolder(const std::vector<std::wstring>& arguments, int32_t& number);

// Item index of a drop, read with DragQueryFileW, then taken as TakeFolder takes a folder.
TakenFolder TakeDroppedItem(HDROP drop, UINT index);

// The folder dialog's choice, read with SHGetPathFromIDListW, then taken the same way.
TakenFolder TakeChosenFolder(PCIDLIST_ABSOLUTE item);

// Says in a box owned by owner (may be null) why folder.given is not opened, naming it exactly.
void ShowFolderRefusal(HWND owner, const char* caption, const TakenFolder& folder);
