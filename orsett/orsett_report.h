// The report both programs print: the groups, then the incomplete copies; text or JSON.
#pragma once

#include <string>

#include "duplicate_finder.h"

// Each group's paths one per line, a blank line between groups; then, when there are any,
// a blank line, "# incomplete copies" and one "COPY<TAB>COMPLETE" line per copy.
std::string FormatTextReport(const DuplicateReport& report);

// The same as one JSON object; withCounts adds the files seen, files opened and bytes read.
std::string FormatJsonReport(const DuplicateReport& report, bool withCounts);

// One "orsett: PATH: REASON" line per file that could not be read, for standard error.
std::string FormatUnreadableLines(const DuplicateReport& report);

// "files seen N", "files opened N", "bytes read N", one a line.
std::string FormatCounts(const FinderCounts& counts);
