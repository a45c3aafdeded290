// The report's text lines and JSON object.
#include "report.h"

#include <gtest/gtest.h>

namespace {

// The path holds backslashes, quotes and a tab, so the text form can be seen to leave them alone
// and the JSON form to escape them. One error and one warning let both severities be checked.
FileReport DamagedReport() {
  FileReport report;
  report.path = "D:\\Rec\\\"odd\"\tname.flv";
  report.result.exitCode = kExitDamaged;
  report.result.fileSize = 500;
  report.result.findings.push_back(
      Finding{123, FindingKind::kPreviousTagSizeMismatch, "PreviousTagSize 9 does not match"});
  report.result.findings.push_back(Finding{0, FindingKind::kNoMetaData, "no onMetaData"});
  return report;
}

TEST(Report, TextHasOneLinePerFindingAndTheVerdictLast) {
  std::string text = tarvic::FormatTextReport(DamagedReport());
  const std::string path = "D:\\Rec\\\"odd\"\tname.flv";
  // Position 0 pins the first finding to the very start of the report. The newline sought before
  // the second path shows that it begins a line of its own.
  EXPECT_EQ(text.find(path + ":123: error: PreviousTagSize 9 does not match\n"), 0u) << text;
  EXPECT_NE(text.find("\n" + path + ":0: warning: no onMetaData\n"), std::string::npos) << text;
  // The search starts before the closing newline, so it finds the one that ends the line above the
  // verdict. The 31 characters compared then run up to the first letter of the path.
  size_t lastLine = text.rfind('\n', text.size() - 2);
  EXPECT_EQ(text.substr(lastLine + 1, 31), "verdict 3: damaged structure: D");
}

TEST(Report, JapaneseWordsTheVerdictsInUtf8) {
  std::string text = tarvic::FormatTextReport(DamagedReport(), ReportLanguage::kJapanese);
  // The expected wording is spelled as bytes, so the comparison does not depend on the encoding
  // the compiler assumes for this source.
  EXPECT_NE(text.find("verdict 3: \xE6\xA7\x8B\xE9\x80\xA0\xE3\x81\x8C"), std::string::npos)
      << "構造が… in UTF-8: " << text;
  RunCounts counts;
  counts.files = 1;
  counts.perVerdict[VerdictIndex(kExitSound)] = 1;
  // rfind with position 0 tests for a prefix, which leaves the time at the end of the line
  // unchecked.
  EXPECT_EQ(tarvic::FormatTextSummary(counts, ReportLanguage::kJapanese)
                .rfind("summary: 1 file: 1 \xE6\xAD\xA3\xE5\xB8\xB8; exit code 0; ", 0),
            0u);
}

TEST(Report, JsonLineEscapesAndCarriesTheCodes) {
  std::string json = tarvic::FormatJsonLine(DamagedReport());
  EXPECT_EQ(json.rfind("{\"path\":\"D:\\\\Rec\\\\\\\"odd\\\"\\tname.flv\",\"exitCode\":3,"
                       "\"verdict\":\"damaged_structure\",",
                       0),
            0u)
      << json;
  // The finding's own stable code, not its exit code.
  EXPECT_NE(json.find("{\"offset\":123,\"severity\":\"error\",\"code\":8,"), std::string::npos)
      << json;
  EXPECT_NE(json.find("\"severity\":\"warning\",\"code\":31,"), std::string::npos) << json;
  // The first newline is also the last character, so nothing inside the object breaks the line.
  EXPECT_EQ(json.find('\n'), json.size() - 1) << "one line";
}

TEST(Report, SummariesCountEachVerdict) {
  // The formatters add nothing up: files, counts and exit code are printed as set here. Text drops
  // the zero verdicts, while JSON lists them all but the usage error. 1.25 seconds shows as 1.25
  // in text and 1.250 in JSON.
  RunCounts counts;
  counts.files = 4;
  counts.perVerdict[VerdictIndex(kExitSound)] = 2;
  counts.perVerdict[VerdictIndex(kExitTruncated)] = 1;
  counts.perVerdict[VerdictIndex(kExitUnjudged)] = 1;
  counts.exitCode = kExitTruncated;
  counts.seconds = 1.25;
  EXPECT_EQ(tarvic::FormatTextSummary(counts),
            "summary: 4 files: 2 sound, 1 truncated, 1 could not be judged; exit code 2; 1.25 s\n");
  EXPECT_EQ(
      tarvic::FormatJsonSummary(counts),
      "{\"summary\":{\"files\":4,\"sound\":2,\"not_flv\":0,\"truncated\":1,\"damaged_structure\":0,"
      "\"duration_mismatch\":0,\"no_media\":0,\"timestamps_backwards\":0,\"damaged_frame_data\":0,"
      "\"unjudgeable\":1,\"in_use\":0},\"exitCode\":2,\"seconds\":1.250}\n");
}

TEST(Report, JsonEscapeKeepsUtf8AndEscapesTheRest) {
  EXPECT_EQ(JsonEscape("\xE3\x82\xBD"), "\xE3\x82\xBD");
  // 83 cannot begin a UTF-8 sequence, so it is escaped alone and the 5C after it is still treated
  // as a backslash.
  EXPECT_EQ(JsonEscape(std::string("\x83\x5C", 2)), "\\u0083\\\\");
  EXPECT_EQ(JsonEscape(std::string("a\x01", 2)), "a\\u0001");
}

}  // namespace
