// Roff text from plain lines, and the build-time writer of a manual page.
#include "manual_page.h"

#include <cstdio>

// Escapes plain text for roff and writes a finished page to a file. RoffLines feeds RoffText one
// line at a time, because the guard for a leading dot or quote looks only at the start of the
// string it is given.
std::string RoffText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  // Added after the loop, so that its own backslash is not escaped. "\&" prints nothing but moves
  // the dot off the line's start.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

std::string RoffLines(const char* text) {
  std::string out;
  std::string line;
  for (const char* p = text; *p != '\0'; p++) {
    if (*p != '\n') {
      line += *p;
      continue;
    }
    out += RoffText(line) + "\n";
    line.clear();
  }
  // A last line without '\n' is still written, and gains one.
  if (!line.empty()) out += RoffText(line) + "\n";
  return out;
}

int WriteManualPage(const char* tool, int argc, char** argv, const std::string& page) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", tool);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  // Output is buffered, so a full disk may show only at fclose; its result counts as well.
  if (out == nullptr || std::fwrite(page.data(), 1, page.size(), out) != page.size() ||
      std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
