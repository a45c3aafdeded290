// Text and JSON forms of the findings and the verdict.
#include "report.h"

#include <cstdio>

namespace {

// The format must hold one %llu and then two %s, in that order, because the three arguments go to
// snprintf just as they come.
std::string Format(const char* format, unsigned long long a, const char* b, const char* c) {
  char line[512];
  std::snprintf(line, sizeof line, format, a, b, c);
  return line;
}

// The cast in the call matters because uint64_t is not unsigned long long on every platform, while
// %llu demands exactly that type.
std::string FormatLeftOut(uint64_t count) {
  char line[96];
  std::snprintf(line, sizeof line, "%llu more findings like those above are left out",
                static_cast<unsigned long long>(count));
  return line;
}

// Only keywords and numbers go through the fixed buffer. The message may be of any length and may
// hold quotes, so it is escaped and joined on as a string, and then the object is closed.
std::string JsonFinding(const Finding& finding) {
  char head[200];
  std::snprintf(
      head, sizeof head,
      "{\"offset\":%llu,\"severity\":\"%s\",\"code\":%d,\"keyword\":\"%s\",\"message\":\"",
      static_cast<unsigned long long>(finding.offset), SeverityName(SeverityOf(finding.kind)),
      FindingCodeOf(finding.kind), FindingKeyword(finding.kind));
  return head + JsonEscape(finding.message) + "\"}";
}

// The object is built in three pieces. The path is escaped outside the buffer, the numbers text
// begins with the quote that closes the path, and the findings follow in their stored order,
// giving [] when there are none.
std::string JsonFile(const FileReport& report) {
  const CheckResult& result = report.result;
  char numbers[200];
  std::snprintf(numbers, sizeof numbers,
                "\",\"exitCode\":%d,\"verdict\":\"%s\",\"size\":%llu,\"findingsLeftOut\":%llu,",
                result.exitCode, VerdictKeyword(result.exitCode),
                static_cast<unsigned long long>(result.fileSize),
                static_cast<unsigned long long>(result.findingsLeftOut));
  std::string json = "{\"path\":\"" + JsonEscape(report.path) + numbers + "\"findings\":[";
  for (size_t i = 0; i < result.findings.size(); i++) {
    if (i > 0) json += ",";
    json += JsonFinding(result.findings[i]);
  }
  return json + "]}";
}

const char* VerdictWording(int exitCode, ReportLanguage language) {
  return language == ReportLanguage::kJapanese ? VerdictTextJapanese(exitCode)
                                               : VerdictText(exitCode);
}

// The usage error is no verdict on a file: the summary leaves it out.
bool CountsAsFileVerdict(int exitCode) { return exitCode != kExitUsage; }

}  // namespace

// The exit code is derived from the kind, so the verdict and the single finding cannot disagree.
// Offset 0 stands in, as no byte of the file is concerned.
CheckResult ResultWithoutReading(FindingKind kind, const std::string& message) {
  CheckResult result;
  result.exitCode = ExitCodeOf(kind);
  result.findings.push_back(Finding{0, kind, message});
  return result;
}

// Each finding as compilers write theirs, PATH:OFFSET: severity: message, so grep, sort and
// editors' error lists read one file's lines apart from another's.
std::string tarvic::FormatTextReport(const FileReport& report, ReportLanguage language) {
  std::string text;
  for (const Finding& finding : report.result.findings) {
    // The path is joined on outside Format, so its length is not bound by the buffer there. A
    // finding at byte 123 of a.flv gives "a.flv:123: error: ...".
    text += report.path + Format(":%llu: %s: %s\n", finding.offset,
                                 SeverityName(SeverityOf(finding.kind)), finding.message.c_str());
  }
  if (report.result.findingsLeftOut > 0) {
    text += report.path + ": info: " + FormatLeftOut(report.result.findingsLeftOut) + "\n";
  }
  char verdict[160];
  std::snprintf(verdict, sizeof verdict, "verdict %d: %s: ", report.result.exitCode,
                VerdictWording(report.result.exitCode, language));
  // The verdict line comes last and is written even when there are no findings. It puts the path
  // at its end, unlike the lines above it.
  return text + verdict + report.path + "\n";
}

std::string tarvic::FormatJsonLine(const FileReport& report) { return JsonFile(report) + "\n"; }

// The exit code parameter is unnamed and unused: these lines carry each file's own code, and only
// a summary line carries the run's.
std::string tarvic::FormatJsonReport(const std::vector<FileReport>& reports, int) {
  std::string json;
  for (const FileReport& report : reports) json += FormatJsonLine(report);
  return json;
}

std::string tarvic::FormatTextSummary(const RunCounts& counts, ReportLanguage language) {
  std::string text =
      "summary: " + std::to_string(counts.files) + (counts.files == 1 ? " file" : " files");
  // The first verdict printed follows a colon and later ones a comma. The separator changes only
  // after a verdict has been printed, so skipped zero counts leave no stray comma.
  const char* separator = ": ";
  for (size_t i = 0; i < kVerdictCount; i++) {
    if (counts.perVerdict[i] == 0) continue;
    text += separator + std::to_string(counts.perVerdict[i]) + " " +
            VerdictWording(VerdictExitCodeAt(i), language);
    separator = ", ";
  }
  char tail[96];
  std::snprintf(tail, sizeof tail, "; exit code %d; %.2f s\n", counts.exitCode, counts.seconds);
  return text + tail;
}

// Unlike the text summary, zero counts are written too, so the set of keys is the same for every
// run and a script can read a key without testing for it.
std::string tarvic::FormatJsonSummary(const RunCounts& counts) {
  std::string json = "{\"summary\":{\"files\":" + std::to_string(counts.files);
  for (size_t i = 0; i < kVerdictCount; i++) {
    int code = VerdictExitCodeAt(i);
    if (!CountsAsFileVerdict(code)) continue;
    json +=
        ",\"" + std::string(VerdictKeyword(code)) + "\":" + std::to_string(counts.perVerdict[i]);
  }
  char tail[96];
  std::snprintf(tail, sizeof tail, "},\"exitCode\":%d,\"seconds\":%.3f}\n", counts.exitCode,
                counts.seconds);
  return json + tail;
}

// The length of a well-formed UTF-8 sequence starting at i, or 0.
static size_t Utf8SequenceLength(const std::string& text, size_t i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  // The lead byte gives the length: C2 to DF two, E0 to EF three, F0 to F4 four. Continuation
  // bytes and C0 or C1 give 0. F5 and above fall into the three-byte case here and are turned down
  // on the next line, which also stops a sequence cut off by the end of the text.
  size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (c >= 0xF5 || length == 0 || i + length > text.size()) return 0;
  for (size_t k = 1; k < length; k++) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

std::string JsonEscape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      size_t length = Utf8SequenceLength(text, i);
      if (length > 0) {
        out.append(text, i, length);
        // The loop adds one more itself, so a three-byte character moves i by 2 here.
        i += length - 1;
      } else {
        // A name that is not UTF-8 still gives valid JSON: the byte shows as its code point.
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", c);
        out += escape;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          out += escape;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}
