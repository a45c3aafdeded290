// The command line that makes Explorer open a file's folder with the file selected.
#pragma once

#include <string>

// Explorer's parameters /select,"PATH" (Shift-JIS or UTF-8: only ASCII bytes are looked at, and no
// trail byte of either is a quote or a control byte); "" when path is not a whole Windows path (a
// drive or a share) or holds a quote or a control character, which no Windows name does.
std::string ExplorerSelectParameters(const std::string& path);
// The whole command line: "EXPLORER" and those parameters; "" when either cannot be quoted.
std::string ExplorerSelectCommandLine(const std::string& explorer, const std::string& path);
