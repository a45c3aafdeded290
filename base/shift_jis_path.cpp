// Shift-JIS path operations that need no Windows call.
#include "base/shift_jis_path.h"

#include <cstddef>
#include <cstring>

namespace {

// Compares and takes apart Shift-JIS paths by whole characters, because the second byte of a
// two-byte character can be 0x5C, the backslash. The walks step by ShiftJisCharWidth and trust a
// separator or dot only when its width is 1. IsPathInsideFolder works in two stages: AfterFolder
// matches the folder as a prefix, then IsPlainRelativePath judges what is left.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameChar(const char* a, const char* b, size_t width) {
  // Two-byte characters are compared without folding, since a second byte can fall in the range of
  // ASCII letters and folding it would equate different characters.
  if (width == 2) return a[0] == b[0] && a[1] == b[1];
  return FoldAscii(a[0]) == FoldAscii(b[0]);
}

// Walks folder along path; returns where path goes on after it, or null when
// path does not start with folder. lastWasSeparator tells whether folder ended
// in a real backslash (a drive root such as "C:\").
const char* AfterFolder(const char* path, const char* folder, bool& lastWasSeparator) {
  lastWasSeparator = false;
  while (*folder != '\0') {
    size_t width = ShiftJisCharWidth(folder);
    // Also stops at the end of a shorter path: its terminator has width 1 and equals no character
    // of folder.
    if (ShiftJisCharWidth(path) != width || !SameChar(path, folder, width)) return nullptr;
    // Recomputed for each character, so the value left at the end is that of folder's last one.
    // For "D:\ソ" the last byte is 0x5C, but the width is 2 and the result false.
    lastWasSeparator = width == 1 && *folder == '\\';
    path += width;
    folder += width;
  }
  return path;
}

bool IsDotName(const char* name, size_t length) {
  return (length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.');
}

// One or more names joined by single backslashes, none empty, "." or "..".
bool IsPlainRelativePath(const char* rest) {
  const char* nameStart = rest;
  for (const char* at = rest;; at += ShiftJisCharWidth(at)) {
    bool end = *at == '\0';
    if (!end && ShiftJisCharWidth(at) == 1 && *at == '/') return false;
    if (end || (ShiftJisCharWidth(at) == 1 && *at == '\\')) {
      size_t length = static_cast<size_t>(at - nameStart);
      // An empty name comes from a doubled or trailing backslash, or from rest being empty, as
      // when path is the folder itself written with its final backslash.
      if (length == 0 || IsDotName(nameStart, length)) return false;
      if (end) return true;
      nameStart = at + 1;
    }
  }
}

}  // namespace

bool IsShiftJisLeadByte(unsigned char byte) {
  // The gap from 0xA0 to 0xDF holds the single-byte half-width katakana.
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

size_t ShiftJisCharWidth(const char* text) {
  // The check for '\0' keeps a walk from stepping over the terminator when the text ends in a lone
  // lead byte.
  return IsShiftJisLeadByte(static_cast<unsigned char>(text[0])) && text[1] != '\0' ? 2 : 1;
}

bool IsFullyQualifiedPath(const char* path) {
  if (path[0] == '\\' && path[1] == '\\') return true;
  bool driveLetter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
  // Each test runs only if the one before it held, so a short string is not read past its
  // terminator.
  return driveLetter && path[1] == ':' && path[2] == '\\';
}

bool IsPathInsideFolder(const char* path, const char* folder) {
  if (folder[0] == '\0') return false;
  bool folderEndsInSeparator = false;
  const char* rest = AfterFolder(path, folder, folderEndsInSeparator);
  if (rest == nullptr) return false;
  if (!folderEndsInSeparator) {
    // A matching prefix is not enough: for "D:\Records\a.flv" and "D:\Rec" the rest is
    // "ords\a.flv", which begins with no separator.
    if (*rest != '\\') return false;
    ++rest;
  }
  return IsPlainRelativePath(rest);
}

bool HasExtension(const char* path, const char* ext) {
  const char* extension = nullptr;
  for (const char* at = path; *at != '\0'; at += ShiftJisCharWidth(at)) {
    if (ShiftJisCharWidth(at) != 1) continue;
    // A dot in a folder's name does not count: "D:\a.flv\b" has no extension.
    if (*at == '\\' || *at == '/') extension = nullptr;
    if (*at == '.') extension = at;
  }
  // Equal lengths let the loop below index both strings by ext alone.
  if (extension == nullptr || std::strlen(extension) != std::strlen(ext)) return false;
  for (size_t i = 0; ext[i] != '\0'; ++i) {
    if (FoldAscii(extension[i]) != FoldAscii(ext[i])) return false;
  }
  return true;
}
