// The report both programs print: the groups, then the incomplete copies; text or JSON.
#include "orsett_report.h"

#include <algorithm>

#include "base/size_text.h"
#include "tarvic/report.h"  // JsonEscape, shared with the checker

namespace {

// Builds the report's text and JSON forms, the summary and the progress line as strings, leaving
// the printing to the caller. Optional parts come as pointers, null meaning that the part is left
// out: sizes, media findings and, in JSON, the summary. Sizes are not in the report itself; they
// are looked up by path in the map that SizesOfListed makes from the listed files. The text, the
// JSON and the summary all take their incomplete copies from AllIncompletes, so they agree on
// which there are.
std::string JsonString(const std::string& text) { return "\"" + JsonEscape(text) + "\""; }

// The comma goes before every item but the first, so an empty list comes out as "[]".
std::string JsonPathList(const std::vector<std::string>& paths) {
  std::string json = "[";
  for (size_t p = 0; p < paths.size(); p++) {
    if (p > 0) json += ",";
    json += JsonString(paths[p]);
  }
  return json + "]";
}

// The plain form, an array of arrays; with media JsonKindedGroups takes its place.
std::string JsonGroups(const DuplicateReport& report) {
  std::string json = "[";
  for (size_t g = 0; g < report.groups.size(); g++) {
    if (g > 0) json += ",";
    json += JsonPathList(report.groups[g]);
  }
  return json + "]";
}

// A path not in the map counts as 0 bytes, which looks the same as an empty file, so sizes should
// come from the same listing as the report.
uint64_t SizeOf(const FileSizes& sizes, const std::string& path) {
  auto found = sizes.find(path);
  return found == sizes.end() ? 0 : found->second;
}

// The byte-wise copies and, with media, the media ones, in path order; media says which is which.
struct ReportedCopy {
  // Points into the report or the media findings, which must outlive the list.
  const IncompleteCopy* copy;
  bool media;
};

// Without media the report's own order is kept; with media both lists are merged and sorted by
// path.
std::vector<ReportedCopy> AllIncompletes(const DuplicateReport& report,
                                         const MediaFindings* media) {
  std::vector<ReportedCopy> copies;
  for (const IncompleteCopy& copy : report.incompletes) copies.push_back({&copy, false});
  if (media == nullptr) return copies;
  for (const IncompleteCopy& copy : media->incompletes) copies.push_back({&copy, true});
  // Stable, so where a path is in both lists its byte-wise entry stays before its media one.
  std::stable_sort(copies.begin(), copies.end(), [](const ReportedCopy& a, const ReportedCopy& b) {
    return a.copy->path < b.copy->path;
  });
  return copies;
}

// With keyframeIndexOnly the result is a subset of the full list in the same order, so JSON's
// "keyframe_index" repeats paths that are also in "paths".
std::vector<std::string> MediaPaths(const MediaGroup& group, bool keyframeIndexOnly) {
  std::vector<std::string> paths;
  for (const MediaMember& member : group.members) {
    if (!keyframeIndexOnly || member.keyframeIndex) paths.push_back(member.path);
  }
  return paths;
}

// With media, every group an object that says its kind.
std::string JsonKindedGroups(const DuplicateReport& report, const MediaFindings& media,
                             const FileSizes* sizes) {
  std::string json = "[";
  for (const std::vector<std::string>& group : report.groups) {
    // Both loops fill one array, so the test is whether anything follows the "[" yet. An index
    // test would lose the comma between the last exact group and the first media one.
    if (json.size() > 1) json += ",";
    json += "{\"kind\":\"exact\",\"paths\":" + JsonPathList(group);
    // One size serves the whole group, as its files have the same bytes. The first path is read
    // unchecked, so a group must not be empty.
    if (sizes != nullptr) json += ",\"size\":" + std::to_string(SizeOf(*sizes, group.front()));
    json += "}";
  }
  for (const MediaGroup& group : media.groups) {
    if (json.size() > 1) json += ",";
    json += "{\"kind\":\"media\",\"paths\":" + JsonPathList(MediaPaths(group, false)) +
            ",\"keyframe_index\":" + JsonPathList(MediaPaths(group, true));
    // Members of a media group may differ in size because their metadata does, so each gets its
    // own number, in the order of "paths".
    if (sizes != nullptr) {
      json += ",\"sizes\":[";
      for (size_t m = 0; m < group.members.size(); m++)
        json += (m > 0 ? "," : "") + std::to_string(SizeOf(*sizes, group.members[m].path));
      json += "]";
    }
    json += "}";
  }
  return json + "]";
}

std::string JsonIncompletes(const DuplicateReport& report, const FileSizes* sizes,
                            const MediaFindings* media) {
  std::string json = "[";
  std::vector<ReportedCopy> copies = AllIncompletes(report, media);
  for (size_t i = 0; i < copies.size(); i++) {
    const IncompleteCopy& copy = *copies[i].copy;
    if (i > 0) json += ",";
    json += "{";
    // The kind is written only when media was asked for, so the plain form keeps its keys.
    if (media != nullptr) json += copies[i].media ? "\"kind\":\"media\"," : "\"kind\":\"exact\",";
    json += "\"path\":" + JsonString(copy.path) + ",\"complete\":" + JsonString(copy.completePath);
    if (sizes != nullptr) {
      json += ",\"size\":" + std::to_string(SizeOf(*sizes, copy.path)) +
              ",\"complete_size\":" + std::to_string(SizeOf(*sizes, copy.completePath));
    }
    json += "}";
  }
  return json + "]";
}

// The number at a position belongs to the group at that position in "groups", whose bare arrays
// have no place for a size.
std::string JsonGroupSizes(const DuplicateReport& report, const FileSizes& sizes) {
  std::string json = "[";
  for (size_t g = 0; g < report.groups.size(); g++) {
    if (g > 0) json += ",";
    json += std::to_string(SizeOf(sizes, report.groups[g].front()));
  }
  return json + "]";
}

std::string JsonSummary(const ReportSummary& summary) {
  std::string mediaCounts;
  // Depends on whether media groups were looked for, not on whether any were found: a search
  // without a find shows zeros.
  if (summary.media) {
    mediaCounts = ",\"media_groups\":" + std::to_string(summary.mediaGroups) +
                  ",\"media_files\":" + std::to_string(summary.filesInMediaGroups);
  }
  return "{\"groups\":" + std::to_string(summary.groups) +
         ",\"files\":" + std::to_string(summary.filesInGroups) + mediaCounts +
         ",\"incomplete\":" + std::to_string(summary.incompletes) +
         ",\"bytes_to_gain\":" + std::to_string(summary.bytesToGain) + "}";
}

// The media groups' section: each member a line, its size (-S) and whether it carries a
// keyframe index after tabs.
std::string MediaSection(const MediaFindings& media, TextPaths paths, const FileSizes* sizes) {
  std::string text = "# same recording, other metadata\n";
  for (size_t g = 0; g < media.groups.size(); g++) {
    // The first group follows the heading directly; only later ones have a blank line before them.
    if (g > 0) text += "\n";
    for (const MediaMember& member : media.groups[g].members) {
      text += EscapeTextPath(member.path, paths);
      if (sizes != nullptr) text += "\t" + std::to_string(SizeOf(*sizes, member.path));
      if (member.keyframeIndex) text += "\tkeyframe index";
      text += "\n";
    }
  }
  return text;
}

// The groups, then the incomplete copies; sizes (may be null) adds the -S lines, media (may be
// null) the media groups and copies.
std::string TextReport(const DuplicateReport& report, TextPaths paths, const FileSizes* sizes,
                       const MediaFindings* media) {
  // Each section adds its blank line only when something stands before it, so the text never
  // starts with one, and a report without groups or copies gives an empty string.
  std::string text;
  for (size_t g = 0; g < report.groups.size(); g++) {
    if (g > 0) text += "\n";
    if (sizes != nullptr)
      text += std::to_string(SizeOf(*sizes, report.groups[g].front())) + " bytes each:\n";
    for (const std::string& path : report.groups[g]) text += EscapeTextPath(path, paths) + "\n";
  }
  // Without media groups the heading is left out too, though media copies may still follow in the
  // last section.
  if (media != nullptr && !media->groups.empty()) {
    if (!text.empty()) text += "\n";
    text += MediaSection(*media, paths, sizes);
  }
  std::vector<ReportedCopy> copies = AllIncompletes(report, media);
  if (copies.empty()) return text;
  if (!text.empty()) text += "\n";
  text += "# incomplete copies\n";
  for (const ReportedCopy& reported : copies) {
    const IncompleteCopy& copy = *reported.copy;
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

// Lower case digits, indexed by half a byte in EscapeTextPath.
const char kHexDigits[] = "0123456789abcdef";

}  // namespace

std::string EscapeTextPath(const std::string& path, TextPaths paths) {
  std::string text;
  for (char c : path) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test for being
    // below 0x20; as unsigned they reach the last branch, so UTF-8 names stay as they are.
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\t') {
      text += "\\t";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\r') {
      text += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      // The high half comes first: 0x1B gives 1 and then b, written "\x1b".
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

std::string orsett::FormatTextReport(const DuplicateReport& report, TextPaths paths,
                                     const MediaFindings* media) {
  return TextReport(report, paths, nullptr, media);
}

// Reserving up front spares rehashing while the map fills. emplace does not overwrite, so for a
// path listed twice the first size stays.
FileSizes SizesOfListed(const std::vector<ListedFile>& files) {
  FileSizes sizes;
  sizes.reserve(files.size());
  for (const ListedFile& file : files) sizes.emplace(file.path, file.size);
  return sizes;
}

std::string FormatSizedTextReport(const DuplicateReport& report, TextPaths paths,
                                  const FileSizes& sizes, const MediaFindings* media) {
  return TextReport(report, paths, &sizes, media);
}

// Needs the sizes even when the report is printed without them, since the gain is a sum of file
// sizes.
ReportSummary SummarizeReport(const DuplicateReport& report, const FileSizes& sizes,
                              const MediaFindings* media) {
  ReportSummary summary;
  summary.groups = report.groups.size();
  for (const std::vector<std::string>& group : report.groups) {
    summary.filesInGroups += group.size();
    // One file of the group stays: three files of 100 bytes gain 200. An empty group would make
    // size() - 1 wrap around, so groups must have members.
    summary.bytesToGain += SizeOf(sizes, group.front()) * (group.size() - 1);
  }
  // An incomplete copy counts with its own whole size, as the complete file stays.
  for (const ReportedCopy& copy : AllIncompletes(report, media)) {
    summary.incompletes++;
    summary.bytesToGain += SizeOf(sizes, copy.copy->path);
  }
  // media stays false here, which keeps the media counts out of FormatSummary and JsonSummary.
  if (media == nullptr) return summary;
  summary.media = true;
  for (const MediaGroup& group : media->groups) {
    summary.mediaGroups++;
    summary.filesInMediaGroups += group.members.size();
    // Members can differ in size, so it matters which one is kept: of 500 and 520 bytes, keeping
    // the second gains 500.
    size_t kept = SeekableMember(group);
    for (size_t m = 0; m < group.members.size(); m++) {
      if (m != kept) summary.bytesToGain += SizeOf(sizes, group.members[m].path);
    }
  }
  return summary;
}

// The media lines, when present, go between "files" and "incomplete copies"; the gain is shown as
// exact bytes and again through SizeText.
std::string FormatSummary(const ReportSummary& summary) {
  std::string mediaCounts;
  if (summary.media) {
    mediaCounts = "\nmedia groups " + std::to_string(summary.mediaGroups) +
                  "\nfiles in media groups " + std::to_string(summary.filesInMediaGroups);
  }
  return "groups " + std::to_string(summary.groups) + "\nfiles " +
         std::to_string(summary.filesInGroups) + mediaCounts + "\nincomplete copies " +
         std::to_string(summary.incompletes) + "\nbytes to gain " +
         std::to_string(summary.bytesToGain) + " (" + SizeText(summary.bytesToGain) + ")\n";
}

// Ends without a line feed, unlike the other text forms here.
std::string ProgressLine(const FinderCounts& counts) {
  return "orsett: " + std::to_string(counts.filesSeen) + " files, " + SizeText(counts.bytesRead) +
         " read";
}

// Times are in milliseconds. At 999 nothing is shown; from 1000 on the first line is due at once,
// as sinceShownMs is still negative, and later ones once 200 have passed since the last, 199 being
// too soon.
bool ProgressDue(bool terminal, int64_t elapsedMs, int64_t sinceShownMs) {
  if (!terminal || elapsedMs < 1000) return false;
  return sinceShownMs < 0 || sinceShownMs >= 200;
}

// The keys come in a fixed order and "groups", "incomplete" and "unreadable" are always there,
// empty arrays included. The object ends in a line feed.
std::string orsett::FormatJsonReport(const DuplicateReport& report, bool withCounts,
                                     const FileSizes* sizes, const ReportSummary* summary,
                                     const MediaFindings* media) {
  std::string json = "{\"groups\":";
  if (media != nullptr) {
    json += JsonKindedGroups(report, *media, sizes);
  } else {
    json += JsonGroups(report);
    // Only for the plain form; with media the sizes are inside each group's object.
    if (sizes != nullptr) json += ",\"group_sizes\":" + JsonGroupSizes(report, *sizes);
  }
  json += ",\"incomplete\":" + JsonIncompletes(report, sizes, media) +
          ",\"unreadable\":" + JsonUnreadable(report);
  if (summary != nullptr) json += ",\"summary\":" + JsonSummary(*summary);
  // The counts are keys of the outer object, not part of "summary".
  if (withCounts) {
    json += ",\"files_seen\":" + std::to_string(report.counts.filesSeen) +
            ",\"files_opened\":" + std::to_string(report.counts.filesOpened) +
            ",\"bytes_read\":" + std::to_string(report.counts.bytesRead);
  }
  return json + "}\n";
}

// Gives an empty string when every file could be read.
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
