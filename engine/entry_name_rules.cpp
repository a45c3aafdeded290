// Which folder entries a walk may hand on: rules on names and reparse tags, free of Windows calls.
#include "engine/entry_name_rules.h"

#include <cstring>

#include "base/options.h"
#include "base/shift_jis_path.h"

namespace {

// The range of second bytes leaves out 0x7F but takes in 0x5C, the backslash, which is why bytes
// must be read in pairs.
bool IsSecondByte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

bool IsForbiddenSingleByte(unsigned char byte) {
  return byte < 0x20 || std::strchr("\\/:*?\"<>|", byte) != nullptr;
}

bool SameAsciiNoCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
    char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (x != y) return false;
  }
  // Equal only when both ended together, so "$Recycle" does not match "$Recycle.Bin".
  return *a == *b;
}

const char* const kSystemFolderNames[] = {"$Recycle.Bin", "RECYCLER", "RECYCLED",
                                          "System Volume Information"};

}  // namespace

bool IsUsableEntryName(const char* name) {
  if (name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  unsigned char lastSingle = 0;
  for (const char* at = name; *at != '\0';) {
    unsigned char byte = static_cast<unsigned char>(*at);
    if (IsShiftJisLeadByte(byte)) {
      // A name cut off after a lead byte has its terminator here, which is out of range, so the
      // step of two never passes the end.
      if (!IsSecondByte(static_cast<unsigned char>(at[1]))) return false;
      // Forgets an earlier space or dot: ".ソ" ends in a two-byte character and is accepted.
      lastSingle = 0;
      at += 2;
      continue;
    }
    if (IsForbiddenSingleByte(byte)) return false;
    lastSingle = byte;
    ++at;
  }
  return lastSingle != ' ' && lastSingle != '.';
}

bool IsSystemFolderName(const char* name) {
  for (const char* systemName : kSystemFolderNames) {
    if (SameAsciiNoCase(name, systemName)) return true;
  }
  return false;
}

bool PathHasSystemFolder(const char* path) {
  char name[kPathSize];
  size_t length = 0;
  // Walks by whole characters and gathers one name at a time. The terminator closes a name just as
  // a separator does, so the last one is tested too.
  for (const char* at = path;; at += ShiftJisCharWidth(at)) {
    bool end = *at == '\0';
    if (end || (ShiftJisCharWidth(at) == 1 && (*at == '\\' || *at == '/'))) {
      name[length] = '\0';
      if (IsSystemFolderName(name)) return true;
      if (end) return false;
      length = 0;
      continue;
    }
    size_t width = ShiftJisCharWidth(at);
    if (length + width >= sizeof(name)) return false;  // longer than any of those names
    std::memcpy(name + length, at, width);
    length += width;
  }
}

bool LongNameMatchesPattern(const char* name, const char* pattern) {
  if (std::strcmp(pattern, "*") == 0 || std::strcmp(pattern, "*.*") == 0) return true;
  if (pattern[0] != '*' || pattern[1] != '.') return false;
  const char* ext = pattern + 1;
  // ext begins at the dot. A bare "*.", a further wildcard or a second dot, as in "*.tar.gz", is
  // turned down rather than matched loosely.
  if (std::strpbrk(ext + 1, "*?.") != nullptr || ext[1] == '\0') return false;
  return HasExtension(name, ext);
}

bool IsShortcutPath(const char* path) { return HasExtension(path, ".lnk"); }
