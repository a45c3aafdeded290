// Splitting the program's arguments into the start folder and its number.
#include "base/command_line.h"

#include <cstdlib>
#include <cstring>

#include "base/bounded_text.h"

namespace {

void TakeFolder(StartArguments& out, const char* text, size_t length) {
  out.folder[0] = '\0';
  if (length >= kPathSize) return;  // would be a different, shorter folder
  std::memcpy(out.folder, text, length);
  out.folder[length] = '\0';
}

}  // namespace

void SplitStartArguments(int argc, const char* const* argv, StartArguments& out) {
  out.folder[0] = '\0';
  out.includeSubfolders = 1;
  if (argc >= 3) {
    TakeFolder(out, argv[1], std::strlen(argv[1]));
    out.includeSubfolders = std::atoi(argv[2]);
  } else if (argc == 2) {
    // A comma is never a Shift-JIS trail byte, so a byte search is safe.
    const char* comma = std::strchr(argv[1], ',');
    if (comma == nullptr) {
      TakeFolder(out, argv[1], std::strlen(argv[1]));
    } else {
      TakeFolder(out, argv[1], static_cast<size_t>(comma - argv[1]));
      out.includeSubfolders = std::atoi(comma + 1);
    }
  }
}
