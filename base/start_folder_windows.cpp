// The folders a user hands a program, read in their wide forms and taken only when exact.
#include "base/start_folder_windows.h"
#include "base/code_page_windows.h"

#include <cstring>

#include "base/shift_jis_path.h"

namespace {

// Turns a folder from the command line, a drop or the folder dialog into a TakenFolder with an
// absolute Shift-JIS path. Each source ends in TakeFolder, which tests the names, makes the path
// absolute, converts it and checks its length; the first step that fails sets the refusal.
// ShowFolderRefusal builds its message from that refusal and the name as given.
bool IsFullyQualifiedWide(const std::wstring& path) {
  if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\') return true;
  bool driveLetter = !path.empty() &&
                     ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
  // D:rec and \rec still depend on a current folder or drive, so they don't count.
  return driveLetter && path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
}

// The shell recycles only fully qualified paths; a relative one would be deleted for good.
bool MakeAbsolute(const std::wstring& given, std::wstring& out) {
  // An empty name means none was given; it skips the calls below, whose failure would be reported
  // as TooLong.
  if (given.empty() || IsFullyQualifiedWide(given)) {
    out = given;
    return true;
  }
  // Without a buffer the call returns the size with the terminating null (7 for D:\rec); on
  // success the second returns the length without it (6).
  DWORD length = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  if (length == 0) return false;
  out.assign(length, L'\0');
  length = GetFullPathNameW(given.c_str(), length, &out[0], nullptr);
  if (length == 0 || length >= out.size()) return false;
  out.resize(length);
  return true;
}

TakenFolder Refused(const std::wstring& given, FolderRefusal refusal) {
  TakenFolder taken;
  taken.path[0] = '\0';
  taken.given = given;
  taken.refusal = refusal;
  return taken;
}

}  // namespace

std::vector<std::wstring> ArgumentsOfCommandLine(const wchar_t* commandLine) {
  std::vector<std::wstring> arguments;
  int count = 0;
  LPWSTR* split = CommandLineToArgvW(commandLine, &count);
  if (split == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.emplace_back(split[i]);
  // The array and its strings are one block, freed only after the loop has copied them.
  LocalFree(split);
  return arguments;
}

std::vector<std::wstring> ProgramArguments() { return ArgumentsOfCommandLine(GetCommandLineW()); }

bool IsExistingFolderW(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

TakenFolder TakeFolder(const std::wstring& given) {
  FolderRefusal names = RefusalOfNames(given);
  if (names != FolderRefusal::None) return Refused(given, names);
  std::wstring absolute;
  if (!MakeAbsolute(given, absolute)) return Refused(given, FolderRefusal::TooLong);
  // Shift-JIS needs at most two bytes for a UTF-16 unit, plus one for the null.
  std::string exact(absolute.size() * 2 + 1, '\0');
  if (!ExactShiftJis(absolute.c_str(), &exact[0], exact.size()))
    return Refused(given, FolderRefusal::NoExactName);
  // A length equal to kPathSize is refused too, since the null needs a byte.
  if (std::strlen(exact.c_str()) >= kPathSize) return Refused(given, FolderRefusal::TooLong);
  TakenFolder taken = Refused(given, FolderRefusal::None);
  std::memcpy(taken.path, exact.c_str(), std::strlen(exact.c_str()) + 1);
  return taken;
}

TakenFolder TakeStartFolder(const std::vector<std::wstring>& arguments, int32_t& number) {
  StartFolderChoice choice = ChooseStartFolder(arguments, IsExistingFolderW);
  number = choice.number;
  return TakeFolder(choice.folder);
}

TakenFolder TakeDroppedItem(HDROP drop, UINT index) {
  UINT length = DragQueryFileW(drop, index, nullptr, 0);
  std::wstring item(length + 1, L'\0');
  length = DragQueryFileW(drop, index, &item[0], length + 1);
  // Cuts off the place made for the null, which would otherwise count as part of the name.
  item.resize(length);
  return TakeFolder(item);
}

TakenFolder TakeChosenFolder(PCIDLIST_ABSOLUTE item) {
  WCHAR path[MAX_PATH] = {};
  // An item without a file system path counts as no folder given: empty path, refusal None.
  if (!SHGetPathFromIDListW(item, path)) return Refused(L"", FolderRefusal::None);
  return TakeFolder(path);
}

void ShowFolderRefusal(HWND owner, const char* caption, const TakenFolder& folder) {
  std::wstring text = WideFromShiftJis(FolderRefusalText(folder.refusal)) + L"\n\n" + folder.given;
  MessageBoxW(owner, text.c_str(), WideFromShiftJis(caption).c_str(), MB_OK | MB_ICONWARNING);
}
