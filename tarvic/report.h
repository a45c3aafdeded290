// Turns check results into the text report or the JSON object Tarvic prints.
#pragma once

#include <string>
#include <vector>

#include "flv/flv_checker.h"

struct FileReport {
  std::string path;  // UTF-8
  CheckResult result;
};

// A result for a file that was never read: missing, a folder, in use...
CheckResult ResultWithoutReading(FindingKind kind, const std::string& message);

// What a run found, for its closing summary.
struct RunCounts {
  uint64_t files = 0;
  uint64_t perVerdict[kVerdictCount] = {};  // by VerdictIndex
  int exitCode = 0;
  double seconds = 0;
};

// The wording of the verdicts in the text forms; JSON keeps its English keywords.
enum class ReportLanguage { kEnglish, kJapanese };

// The checker's report forms; orsett:: has forms of the same names for its own report.
namespace tarvic {

std::string FormatTextReport(const FileReport& report,
                             ReportLanguage language = ReportLanguage::kEnglish);
// One file as one line of JSON (JSON Lines), ending in a newline.
std::string FormatJsonLine(const FileReport& report);
// Every file's line, as a run without --summary prints them.
std::string FormatJsonReport(const std::vector<FileReport>& reports, int exitCode);
std::string FormatTextSummary(const RunCounts& counts,
                              ReportLanguage language = ReportLanguage::kEnglish);
std::string FormatJsonSummary(const RunCounts& counts);

}  // namespace tarvic

std::string JsonEscape(const std::string& text);
