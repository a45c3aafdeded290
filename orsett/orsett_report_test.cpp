// The report's text and JSON forms.
#include "orsett_report.h"

#include <gtest/gtest.h>

namespace {

DuplicateReport Sample() {
  DuplicateReport report;
  report.groups = {{"/t/a", "/t/b c"}, {"/t/x", "/t/y", "/t/z"}};
  report.incompletes = {{"/t/part", "/t/whole"}};
  report.unreadable = {{"/t/locked", "cannot open"}};
  report.counts = {5, 4, 1234};
  return report;
}

TEST(OrsettReport, TextGroupsThenIncompleteCopies) {
  EXPECT_EQ(FormatTextReport(Sample()),
            "/t/a\n/t/b c\n\n/t/x\n/t/y\n/t/z\n\n# incomplete copies\n/t/part\t/t/whole\n");
  DuplicateReport onlyCopies;
  onlyCopies.incompletes = {{"p", "w"}};
  EXPECT_EQ(FormatTextReport(onlyCopies), "# incomplete copies\np\tw\n");
  EXPECT_EQ(FormatTextReport(DuplicateReport()), "");
  EXPECT_EQ(FormatUnreadableLines(Sample()), "orsett: /t/locked: cannot open\n");
  EXPECT_EQ(FormatCounts(Sample().counts), "files seen 5\nfiles opened 4\nbytes read 1234\n");
}

TEST(OrsettReport, JsonHoldsTheSameAndEscapes) {
  DuplicateReport report = Sample();
  report.groups[0][1] = "/t/b \"c\"\t\x83\x5c";  // a quote, a tab and a Shift-JIS name's bytes
  EXPECT_EQ(
      FormatJsonReport(report, true),
      "{\"groups\":[[\"/t/a\",\"/t/b \\\"c\\\"\\t\\u0083\\\\\"],[\"/t/x\",\"/t/y\",\"/t/z\"]],"
      "\"incomplete\":[{\"path\":\"/t/part\",\"complete\":\"/t/whole\"}],"
      "\"unreadable\":[{\"path\":\"/t/locked\",\"reason\":\"cannot open\"}],"
      "\"files_seen\":5,\"files_opened\":4,\"bytes_read\":1234}\n");
  EXPECT_EQ(FormatJsonReport(DuplicateReport(), false),
            "{\"groups\":[],\"incomplete\":[],\"unreadable\":[]}\n");
}

}  // namespace
