// What the three programs' manual pages are written with: roff text from plain lines, and the
// small program that writes a page out at build time.
#pragma once

#include <string>

// Roff reads a leading dot or quote as a request, and a backslash and a hyphen as markup.
std::string RoffText(const std::string& text);
// Each line of text (lines end in '\n') as a roff text line.
std::string RoffLines(const char* text);

// The main of a make_manpage tool: writes page to the one file named on the command line.
int WriteManualPage(const char* tool, int argc, char** argv, const std::string& page);
