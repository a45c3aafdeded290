// The conversions between UTF-8, UTF-16 and the ANSI code page, with the Windows calls.
#include "base/code_page_windows.h"

#include <windows.h>

#include "base/options.h"

namespace {

// Converts text by way of UTF-16, measuring first and then filling a string of that length.
// WideFrom and NarrowFrom do the work for a given code page, and the public functions choose the
// page. Going between ANSI and UTF-8 takes both steps, after a cut at the first terminator.
std::wstring WideFrom(unsigned codePage, const std::string& text) {
  if (text.empty()) return std::wstring();
  int size = static_cast<int>(text.size());
  int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, &wide[0], length);
  return wide;
}

std::string NarrowFrom(unsigned codePage, const std::wstring& text) {
  // The Windows call treats a length of 0 as an error, so empty text is answered here.
  if (text.empty()) return std::string();
  int size = static_cast<int>(text.size());
  int length = WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), size, &narrow[0], length, nullptr, nullptr);
  return narrow;
}

// A C string: the text up to its first terminator.
std::string UpToTerminator(const std::string& text) { return text.substr(0, text.find('\0')); }

}  // namespace

std::wstring WideFromUtf8(const std::string& text) { return WideFrom(CP_UTF8, text); }

std::string Utf8FromWide(const std::wstring& text) { return NarrowFrom(CP_UTF8, text); }

std::wstring WideFromShiftJis(const char* text) { return WideFrom(932, text); }

bool WidePathFromAnsi(const char* path, std::wstring& wide) {
  wchar_t buffer[kPathSize];
  // The -1 includes the terminator in the count, so at most kPathSize - 1 units fit. A failure
  // returns before wide is touched.
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, buffer, kPathSize) == 0)
    return false;
  wide = buffer;
  return true;
}

std::string Utf8FromAnsi(const std::string& ansi) {
  return Utf8FromWide(WideFrom(CP_ACP, UpToTerminator(ansi)));
}

std::string AnsiFromUtf8(const std::string& utf8) {
  return NarrowFrom(CP_ACP, WideFromUtf8(UpToTerminator(utf8)));
}
