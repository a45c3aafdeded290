// Bounded copies of Shift-JIS text into fixed buffers.
#include "base/bounded_text.h"

#include <cstring>

#include "base/shift_jis_path.h"

// Fills fixed buffers without writing past size: text that does not fit is dropped whole, left
// unappended or cut between characters, as the function chosen decides.
bool CopyText(char* out, size_t size, const char* text) {
  if (size == 0) return false;
  size_t length = std::strlen(text);
  if (length >= size) {
    out[0] = '\0';
    return false;
  }
  std::memcpy(out, text, length + 1);
  return true;
}

bool AppendText(char* out, size_t size, const char* text) {
  size_t used = std::strlen(out);
  size_t length = std::strlen(text);
  if (used + length >= size) return false;
  std::memcpy(out + used, text, length + 1);
  return true;
}

bool CopyTextCut(char* out, size_t size, const char* text) {
  if (size == 0) return false;
  size_t limit = size - 1;
  size_t kept = 0;
  while (text[kept] != '\0') {
    size_t width = ShiftJisCharWidth(text + kept);
    // With size 4 the limit is 3: after "ab" a two-byte character would need 4, so "ab" is kept.
    if (kept + width > limit) break;
    kept += width;
  }
  std::memcpy(out, text, kept);
  out[kept] = '\0';
  return text[kept] == '\0';
}
