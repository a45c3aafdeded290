// The report both programs print: the groups, then the incomplete copies; text or JSON.
#include "orsett_report.h"

#include "base/size_text.h"
#include "tarvic/report.h"  // JsonEscape, shared with the checker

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

uint64_t SizeOf(const FileSizes& sizes, const std::string& path) {
  auto found = sizes.find(path);
  return found == sizes.end() ? 0 : found->second;
}

std::string JsonIncompletes(const DuplicateReport& report, const FileSizes* sizes) {
  std::string json = "[";
  for (size_t i = 0; i < report.incompletes.size(); i++) {
    const IncompleteCopy& copy = report.incompletes[i];
    if (i > 0) json += ",";
    json += "{\"path\":" + JsonString(copy.path) + ",\"complete\":" + JsonString(copy.completePath);
    if (sizes != nullptr) {
      json += ",\"size\":" + std::to_string(SizeOf(*sizes, copy.path)) +
              ",\"complete_size\":" + std::to_string(SizeOf(*sizes, copy.completePath));
    }
    json += "}";
  }
  return json + "]";
}

std::string JsonGroupSizes(const DuplicateReport& report, const FileSizes& sizes) {
  std::string json = "[";
  for (size_t g = 0; g < report.groups.size(); g++) {
    if (g > 0) json += ",";
    json += std::to_string(SizeOf(sizes, report.groups[g].front()));
  }
  return json + "]";
}

std::string JsonSummary(const ReportSummary& summary) {
  return "{\"groups\":" + std::to_string(summary.groups) +
         ",\"files\":" + std::to_string(summary.filesInGroups) +
         ",\"incomplete\":" + std::to_string(summary.incompletes) +
         ",\"bytes_to_gain\":" + std::to_string(summary.bytesToGain) + "}";
}

// The groups, then the incomplete copies; sizes (may be null) adds the -S lines.
std::string TextReport(const DuplicateReport& report, TextPaths paths, const FileSizes* sizes) {
  std::string text;
  for (size_t g = 0; g < report.groups.size(); g++) {
    if (g > 0) text += "\n";
    if (sizes != nullptr)
      text += std::to_string(SizeOf(*sizes, report.groups[g].front())) + " bytes each:\n";
    for (const std::string& path : report.groups[g]) text += EscapeTextPath(path, paths) + "\n";
  }
  if (report.incompletes.empty()) return text;
  if (!text.empty()) text += "\n";
  text += "# incomplete copies\n";
  for (const IncompleteCopy& copy : report.incompletes) {
    text += EscapeTextPath(copy.path, paths) + "\t" + EscapeTextPath(copy.completePath, paths);
    if (sizes != nullptr) {
      text += "\t" + std::to_string(SizeOf(*sizes, copy.path)) + "\t" +
              std::to_string(SizeOf(*sizes, copy.completePath));
    }
    text += "\n";
  }
  return text;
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

std::string orsett::FormatTextReport(const DuplicateReport& report, TextPaths paths) {
  return TextReport(report, paths, nullptr);
}

FileSizes SizesOfListed(const std::vector<ListedFile>& files) {
  FileSizes sizes;
  sizes.reserve(files.size());
  for (const ListedFile& file : files) sizes.emplace(file.path, file.size);
  return sizes;
}

std::string FormatSizedTextReport(const DuplicateReport& report, TextPaths paths,
                                  const FileSizes& sizes) {
  return TextReport(report, paths, &sizes);
}

ReportSummary SummarizeReport(const DuplicateReport& report, const FileSizes& sizes) {
  ReportSummary summary;
  summary.groups = report.groups.size();
  for (const std::vector<std::string>& group : report.groups) {
    summary.filesInGroups += group.size();
    summary.bytesToGain += SizeOf(sizes, group.front()) * (group.size() - 1);
  }
  summary.incompletes = report.incompletes.size();
  for (const IncompleteCopy& copy : report.incompletes)
    summary.bytesToGain += SizeOf(sizes, copy.path);
  return summary;
}

std::string FormatSummary(const ReportSummary& summary) {
  return "groups " + std::to_string(summary.groups) + "\nfiles " +
         std::to_string(summary.filesInGroups) + "\nincomplete copies " +
         std::to_string(summary.incompletes) + "\nbytes to gain " +
         std::to_string(summary.bytesToGain) + " (" + SizeText(summary.bytesToGain) + ")\n";
}

std::string ProgressLine(const FinderCounts& counts) {
  return "orsett: " + std::to_string(counts.filesSeen) + " files, " + SizeText(counts.bytesRead) +
         " read";
}

bool ProgressDue(bool terminal, int64_t elapsedMs, int64_t sinceShownMs) {
  if (!terminal || elapsedMs < 1000) return false;
  return sinceShownMs < 0 || sinceShownMs >= 200;
}

std::string orsett::FormatJsonReport(const DuplicateReport& report, bool withCounts,
                                     const FileSizes* sizes, const ReportSummary* summary) {
  std::string json = "{\"groups\":" + JsonGroups(report);
  if (sizes != nullptr) json += ",\"group_sizes\":" + JsonGroupSizes(report, *sizes);
  json += ",\"incomplete\":" + JsonIncompletes(report, sizes) +
          ",\"unreadable\":" + JsonUnreadable(report);
  if (summary != nullptr) json += ",\"summary\":" + JsonSummary(*summary);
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
