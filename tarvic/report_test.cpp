// The report's text lines and JSON object.
#include "report.h"

#include <gtest/gtest.h>

namespace {

FileReport DamagedReport() {
  FileReport report;
  report.path = "D:\\Rec\\\"odd\"\tname.flv";
  report.result.exitCode = kExitDamaged;
  report.result.fileSize = 500;
  report.result.findings.push_back(Finding{123, FindingKind::kPreviousTagSizeMismatch, "PreviousTagSize 9 does not match"});
  report.result.findings.push_back(Finding{0, FindingKind::kNoMetaData, "no onMetaData"});
  return report;
}

TEST(Report, TextHasOneLinePerFindingAndTheVerdictLast) {
  std::string text = FormatTextReport(DamagedReport());
  EXPECT_NE(text.find("         123  error    PreviousTagSize 9 does not match\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  warning  no onMetaData\n"), std::string::npos) << text;
  size_t lastLine = text.rfind('\n', text.size() - 2);
  EXPECT_EQ(text.substr(lastLine + 1, 31), "verdict 3: damaged structure: D");
}

TEST(Report, JsonEscapesAndCarriesTheCodes) {
  std::string json = FormatJsonReport({DamagedReport()}, 3);
  EXPECT_EQ(json.rfind("{\"exitCode\":3,\"files\":[{\"file\":\"D:\\\\Rec\\\\\\\"odd\\\"\\tname.flv\"", 0), 0u) << json;
  EXPECT_NE(json.find("{\"offset\":123,\"severity\":\"error\",\"code\":3,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"severity\":\"warning\",\"code\":0"), std::string::npos) << json;
}

TEST(Report, JsonEscapeKeepsUtf8AndEscapesTheRest) {
  EXPECT_EQ(JsonEscape("\xE3\x82\xBD"), "\xE3\x82\xBD");
  EXPECT_EQ(JsonEscape(std::string("\x83\x5C", 2)), "\\u0083\\\\");
  EXPECT_EQ(JsonEscape(std::string("a\x01", 2)), "a\\u0001");
}

}  // namespace
