// The report both programs print: the groups, then the incomplete copies; text or JSON.
#pragma once

#include <string>

#include "duplicate_finder.h"

// How the text form writes a path: one line each, so a name's control characters are escaped.
// On Linux a backslash is a name's own and is doubled; on Windows it is the separator and stays
// (a name there holds no control character: the walk passes over such names).
enum class TextPaths { Posix, Windows };

// path with "\t", "\n", "\r" for a tab, a line feed and a carriage return, "\xHH" for every
// other byte below 0x20 and for 0x7F, and, for Posix, "\\" for a backslash.
std::string EscapeTextPath(const std::string& path, TextPaths paths);

// Each group's paths one per line, a blank line between groups; then, when there are any,
// a blank line, "# incomplete copies" and one "COPY<TAB>COMPLETE" line per copy. Every path
// escaped as EscapeTextPath does.
std::string FormatTextReport(const DuplicateReport& report, TextPaths paths);

// The same as one JSON object; withCounts adds the files seen, files opened and bytes read.
std::string FormatJsonReport(const DuplicateReport& report, bool withCounts);

// One "orsett: PATH: REASON" line per file that could not be read, for standard error, the path
// escaped as in the text form.
std::string FormatUnreadableLines(const DuplicateReport& report, TextPaths paths);

// "files seen N", "files opened N", "bytes read N", one a line.
std::string FormatCounts(const FinderCounts& counts);
