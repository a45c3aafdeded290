// Splitting the program's arguments into the start folder and its number.
#pragma once

#include <cstdint>

#include "base/options.h"

struct StartArguments {
  char folder[kPathSize];
  int32_t includeSubfolders;
};

// argv[0] is the program itself. Two or more arguments: the first is the
// folder as it stands, the second a number. One argument: the text before its
// first comma is the folder, the text after it the number. A folder that does
// not fit a path buffer is left out.
void SplitStartArguments(int argc, const char* const* argv, StartArguments& out);
