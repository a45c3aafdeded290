// The report both programs print: the groups, then the incomplete copies; text or JSON.
#include "orsett_report.h"

#include "report.h"  // JsonEscape, shared with the checker

namespace {

std::string JsonString(const std::string& text) { return "\"" + JsonEscape(text) + "\""; }

std::string JsonGroups(const DuplicateReport& report) {
  std::string json = "[";
  for (size_t g = 0; g < report.groups.size(); g++) {
    json += g == 0 ? "[" : ",[";
    for (size_t p = 0; p < report.groups[g].size(); p++) {
      if (p > 0) json += ",";
      json += JsonString(report.groups[g][p]);
    }
    json += "]";
  }
  return json + "]";
}

std::string JsonIncompletes(const DuplicateReport& report) {
  std::string json = "[";
  for (size_t i = 0; i < report.incompletes.size(); i++) {
    if (i > 0) json += ",";
    json += "{\"path\":" + JsonString(report.incompletes[i].path) +
            ",\"complete\":" + JsonString(report.incompletes[i].completePath) + "}";
  }
  return json + "]";
}

std::string JsonUnreadable(const DuplicateReport& report) {
  std::string json = "[";
  for (size_t i = 0; i < report.unreadable.size(); i++) {
    if (i > 0) json += ",";
    json += "{\"path\":" + JsonString(report.unreadable[i].path) +
            ",\"reason\":" + JsonString(report.unreadable[i].reason) + "}";
  }
  return json + "]";
}

const char kHexDigits[] = "0123456789abcdef";

}  // namespace

std::string EscapeTextPath(const std::string& path, TextPaths paths) {
  std::string text;
  for (char c : path) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\t') {
      text += "\\t";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\r') {
      text += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      text += "\\x";
      text += kHexDigits[byte >> 4];
      text += kHexDigits[byte & 0xF];
    } else if (c == '\\' && paths == TextPaths::Posix) {
      text += "\\\\";
    } else {
      text += c;
    }
  }
  return text;
}

std::string FormatTextReport(const DuplicateReport& report, TextPaths paths) {
  std::string text;
  for (size_t g = 0; g < report.groups.size(); g++) {
    if (g > 0) text += "\n";
    for (const std::string& path : report.groups[g]) text += EscapeTextPath(path, paths) + "\n";
  }
  if (report.incompletes.empty()) return text;
  if (!text.empty()) text += "\n";
  text += "# incomplete copies\n";
  for (const IncompleteCopy& copy : report.incompletes) {
    text +=
        EscapeTextPath(copy.path, paths) + "\t" + EscapeTextPath(copy.completePath, paths) + "\n";
  }
  return text;
}

std::string FormatJsonReport(const DuplicateReport& report, bool withCounts) {
  std::string json = "{\"groups\":" + JsonGroups(report) +
                     ",\"incomplete\":" + JsonIncompletes(report) +
                     ",\"unreadable\":" + JsonUnreadable(report);
  if (withCounts) {
    json += ",\"files_seen\":" + std::to_string(report.counts.filesSeen) +
            ",\"files_opened\":" + std::to_string(report.counts.filesOpened) +
            ",\"bytes_read\":" + std::to_string(report.counts.bytesRead);
  }
  return json + "}\n";
}

std::string FormatUnreadableLines(const DuplicateReport& report, TextPaths paths) {
  std::string text;
  for (const UnreadableFile& file : report.unreadable)
    text += "orsett: " + EscapeTextPath(file.path, paths) + ": " + file.reason + "\n";
  return text;
}

std::string FormatCounts(const FinderCounts& counts) {
  return "files seen " + std::to_string(counts.filesSeen) + "\nfiles opened " +
         std::to_string(counts.filesOpened) + "\nbytes read " + std::to_string(counts.bytesRead) +
         "\n";
}
