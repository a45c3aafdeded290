// Which folder entries a walk may hand on: rules on names and reparse tags, free of Windows calls.
#include "engine/entry_name_rules.h"

#include <cstring>

#include "base/shift_jis_path.h"

namespace {

bool IsSecondByte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

bool IsForbiddenSingleByte(unsigned char byte) {
  return byte < 0x20 || std::strchr("\\/:*?\"<>|", byte) != nullptr;
}

}  // namespace

bool IsUsableEntryName(const char* name) {
  if (name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  unsigned char lastSingle = 0;
  for (const char* at = name; *at != '\0';) {
    unsigned char byte = static_cast<unsigned char>(*at);
    if (IsShiftJisLeadByte(byte)) {
      if (!IsSecondByte(static_cast<unsigned char>(at[1]))) return false;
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

bool LongNameMatchesPattern(const char* name, const char* pattern) {
  if (std::strcmp(pattern, "*") == 0 || std::strcmp(pattern, "*.*") == 0) return true;
  if (pattern[0] != '*' || pattern[1] != '.') return false;
  const char* ext = pattern + 1;
  if (std::strpbrk(ext + 1, "*?.") != nullptr || ext[1] == '\0') return false;
  return HasExtension(name, ext);
}

bool IsLinkReparseTag(uint32_t tag) {
  const uint32_t kNameSurrogateBit = 0x20000000;  // what IsReparseTagNameSurrogate tests
  return tag == 0 || (tag & kNameSurrogateBit) != 0;
}

bool IsShortcutPath(const char* path) { return HasExtension(path, ".lnk"); }
