// The parameters that make Explorer open a file's folder with the file selected.
#pragma once

#include <string>

// /select,"PATH" for explorer.exe (path in UTF-8 or Shift-JIS: only ASCII bytes are looked at); ""
// when path cannot be quoted safely (empty, relative, or holding a quote or a control character,
// which no Windows path holds).
std::string ExplorerSelectParameters(const std::string& path);
