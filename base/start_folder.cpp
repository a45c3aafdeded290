// The folder a program is started on, and the names no program takes: rules free of Windows calls.
#include "base/start_folder.h"

#include <cstdlib>

#include "base/shared_texts.h"

namespace {

// atoi's reading of text: blanks, a sign, digits; 0 when there is no number.
int32_t LeadingNumber(const std::wstring& text) {
  std::string ascii;
  for (wchar_t c : text) {
    if (c == L'\0' || c > 0x7F) break;
    ascii += static_cast<char>(c);
  }
  return static_cast<int32_t>(std::atoi(ascii.c_str()));
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool EndsInSpaceOrDot(const std::wstring& name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  return name.back() == L' ' || name.back() == L'.';
}

}  // namespace

StartFolderChoice ChooseStartFolder(const std::vector<std::wstring>& arguments,
                                    const WideFolderTest& isFolder) {
  StartFolderChoice choice;
  if (arguments.empty()) return choice;
  const std::wstring& first = arguments[0];
  if (arguments.size() >= 2) {
    choice.folder = first;
    choice.number = LeadingNumber(arguments[1]);
    return choice;
  }
  size_t comma = first.find(L',');
  // A dropped folder or a shortcut's one argument may hold a comma of its own name.
  if (comma == std::wstring::npos || isFolder(first)) {
    choice.folder = first;
    return choice;
  }
  choice.folder = first.substr(0, comma);
  choice.number = LeadingNumber(first.substr(comma + 1));
  return choice;
}

FolderRefusal RefusalOfNames(const std::wstring& path) {
  size_t start = 0;
  for (size_t at = 0; at <= path.size(); ++at) {
    if (at < path.size() && !IsSeparator(path[at])) continue;
    if (EndsInSpaceOrDot(path.substr(start, at - start))) return FolderRefusal::EndsInSpaceOrDot;
    start = at + 1;
  }
  return FolderRefusal::None;
}

const char* FolderRefusalText(FolderRefusal refusal) {
  switch (refusal) {
    case FolderRefusal::NoExactName: return kNoExactNameRefusalText;
    case FolderRefusal::EndsInSpaceOrDot: return kEndsInSpaceOrDotRefusalText;
    case FolderRefusal::TooLong: return kTooLongRefusalText;
    case FolderRefusal::None: break;
  }
  return "";
}
