// The Shift-JIS path operations that ask the platform: the file system, the code-page conversion.
#include <windows.h>
#include <shlwapi.h>

#include <cwchar>
#include <string>

#include "base/shift_jis_path.h"

namespace {

// Tells files from folders by asking the shell's path functions, and converts a UTF-16 name to
// bytes only if the result reads back as the same text.
const UINT kShiftJis = 932;

}  // namespace

bool IsExistingFile(const char* path) { return PathFileExistsA(path) && !PathIsDirectoryA(path); }

bool ExactShiftJis(const wchar_t* wide, char* out, size_t outSize) {
  BOOL usedDefault = FALSE;
  // The length -1 includes the terminator, so a buffer too small for it makes the call return 0.
  int bytes = WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, wide, -1, out,
                                  static_cast<int>(outSize), nullptr, &usedDefault);
  if (bytes == 0 || usedDefault) return false;
  std::wstring back(outSize, L'\0');
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, out, -1, &back[0],
                          static_cast<int>(back.size())) == 0) {
    return false;
  }
  return std::wcscmp(back.c_str(), wide) == 0;
}
