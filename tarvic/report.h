// Turns check results into the text report or the JSON object Tarvic prints.
#pragma once

#include <string>
#include <vector>

#include "flv_checker.h"

struct FileReport {
  std::string path;  // UTF-8
  CheckResult result;
};

// A result for a file that was never read: missing, a folder, in use...
CheckResult ResultWithoutReading(FindingKind kind, const std::string& message);

std::string FormatTextReport(const FileReport& report);
std::string FormatJsonReport(const std::vector<FileReport>& reports, int exitCode);
std::string JsonEscape(const std::string& text);
