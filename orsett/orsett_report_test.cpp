// The report's text and JSON forms.
#include "orsett_report.h"

#include <gtest/gtest.h>

namespace {

// Pins down the exact strings the report formatters return in text and JSON, plus the summary
// figures and the rules for the progress line. Sample builds the report with two groups, one
// incomplete copy and one unreadable path that several tests format, and SampleSizes lists sizes
// for the same paths, so a path changed in one must be changed in the other. Whole outputs are
// compared, so a moved separator or a reordered section fails. Escaping and progress timing run
// through tables of cases instead.
DuplicateReport Sample() {
  DuplicateReport report;
  report.groups = {{"/t/a", "/t/b c"}, {"/t/x", "/t/y", "/t/z"}};
  report.incompletes = {{"/t/part", "/t/whole"}};
  report.unreadable = {{"/t/locked", "cannot open"}};
  report.counts = {5, 4, 1234};
  return report;
}

TEST(OrsettReport, TextGroupsThenIncompleteCopies) {
  // A blank line closes each group, the last one too, which is what parts the groups from the
  // copies. The unreadable path has no place in this text; FormatUnreadableLines gives it further
  // down.
  EXPECT_EQ(orsett::FormatTextReport(Sample(), TextPaths::Posix),
            "/t/a\n/t/b c\n\n/t/x\n/t/y\n/t/z\n\n# incomplete copies\n/t/part\t/t/whole\n");
  // Without groups the heading starts the text with no blank line before it, and an empty report
  // gives no heading either.
  DuplicateReport onlyCopies;
  onlyCopies.incompletes = {{"p", "w"}};
  EXPECT_EQ(orsett::FormatTextReport(onlyCopies, TextPaths::Posix), "# incomplete copies\np\tw\n");
  EXPECT_EQ(orsett::FormatTextReport(DuplicateReport(), TextPaths::Posix), "");
  EXPECT_EQ(FormatUnreadableLines(Sample(), TextPaths::Posix), "orsett: /t/locked: cannot open\n");
  EXPECT_EQ(FormatCounts(Sample().counts), "files seen 5\nfiles opened 4\nbytes read 1234\n");
}

TEST(OrsettReport, TextEscapesControlCharactersSoEachPathIsOneLine) {
  // Under Posix a backslash is doubled so that a name holding one cannot be mistaken for an
  // escape. Under Windows it stays single, as a separator or as the second byte of a Shift-JIS
  // character.
  const struct {
    const char* path;
    TextPaths paths;
    const char* text;
  } cases[] = {
      {"/t/a\n/etc/passwd", TextPaths::Posix, "/t/a\\n/etc/passwd"},
      {"/t/a\tb", TextPaths::Posix, "/t/a\\tb"},
      {"/t/a\rb", TextPaths::Posix, "/t/a\\rb"},
      {"/t/\x01\x1f\x7f", TextPaths::Posix, "/t/\\x01\\x1f\\x7f"},
      {"/t/a\\nb", TextPaths::Posix, "/t/a\\\\nb"},                // a backslash of the name's own
      {"/t/\xe3\x82\xbd", TextPaths::Posix, "/t/\xe3\x82\xbd"},    // UTF-8 stays
      {"C:\\t\\\x83\x5c", TextPaths::Windows, "C:\\t\\\x83\x5c"},  // separators, ソ
      {"C:\\t\\a\nb", TextPaths::Windows, "C:\\t\\a\\nb"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, EscapeTextPath(c.path, c.paths)) << c.path;

  // The tab inside the copy's name is escaped while the tab between the two paths stays real, so a
  // reader can still split the line there.
  DuplicateReport report;
  report.groups = {{"/t/a\n/outside", "/t/b"}};
  report.incompletes = {{"/t/x\ty", "/t/b"}};
  report.unreadable = {{"/t/l\nx", "cannot open"}};
  EXPECT_EQ(orsett::FormatTextReport(report, TextPaths::Posix),
            "/t/a\\n/outside\n/t/b\n\n# incomplete copies\n/t/x\\ty\t/t/b\n");
  EXPECT_EQ(FormatUnreadableLines(report, TextPaths::Posix), "orsett: /t/l\\nx: cannot open\n");
}

TEST(OrsettReport, JsonHoldsTheSameAndEscapes) {
  DuplicateReport report = Sample();
  report.groups[0][1] = "/t/b \"c\"\t\x83\x5c";  // a quote, a tab and a Shift-JIS name's bytes
  EXPECT_EQ(
      orsett::FormatJsonReport(report, true),
      "{\"groups\":[[\"/t/a\",\"/t/b \\\"c\\\"\\t\\u0083\\\\\"],[\"/t/x\",\"/t/y\",\"/t/z\"]],"
      "\"incomplete\":[{\"path\":\"/t/part\",\"complete\":\"/t/whole\"}],"
      "\"unreadable\":[{\"path\":\"/t/locked\",\"reason\":\"cannot open\"}],"
      "\"files_seen\":5,\"files_opened\":4,\"bytes_read\":1234}\n");
  // With false the three counts are left out, but the empty arrays remain.
  EXPECT_EQ(orsett::FormatJsonReport(DuplicateReport(), false),
            "{\"groups\":[],\"incomplete\":[],\"unreadable\":[]}\n");
}

FileSizes SampleSizes() {
  return SizesOfListed({{"/t/a", 70000, 0},
                        {"/t/b c", 70000, 0},
                        {"/t/x", 5, 0},
                        {"/t/y", 5, 0},
                        {"/t/z", 5, 0},
                        {"/t/part", 30000, 0},
                        {"/t/whole", 1200000, 0},
                        {"/t/alone", 99, 0}});
}

TEST(OrsettReport, SizesBeforeEachGroupAndAfterEachCopy) {
  EXPECT_EQ(FormatSizedTextReport(Sample(), TextPaths::Posix, SampleSizes()),
            "70000 bytes each:\n/t/a\n/t/b c\n\n5 bytes each:\n/t/x\n/t/y\n/t/z\n\n"
            "# incomplete copies\n/t/part\t/t/whole\t30000\t1200000\n");
  EXPECT_EQ(FormatSizedTextReport(DuplicateReport(), TextPaths::Posix, SampleSizes()), "");
}

TEST(OrsettReport, SummaryCountsWhatMovingTheCopiesWouldFree) {
  // One of each group stays; every incomplete copy could go.
  ReportSummary summary = SummarizeReport(Sample(), SampleSizes());
  EXPECT_EQ(summary.groups, 2u);
  EXPECT_EQ(summary.filesInGroups, 5u);
  EXPECT_EQ(summary.incompletes, 1u);
  // One of two files of 70000, two of three files of 5, and the whole incomplete copy of 30000
  // make 100010.
  EXPECT_EQ(summary.bytesToGain, 70000u + 2 * 5u + 30000u);
  EXPECT_EQ(FormatSummary(summary),
            "groups 2\nfiles 5\nincomplete copies 1\nbytes to gain 100010 (100 KB)\n");
  EXPECT_EQ(FormatSummary(SummarizeReport(DuplicateReport(), SampleSizes())),
            "groups 0\nfiles 0\nincomplete copies 0\nbytes to gain 0 (0 B)\n");
}

TEST(OrsettReport, JsonWithSizesAndSummary) {
  FileSizes sizes = SampleSizes();
  ReportSummary summary = SummarizeReport(Sample(), sizes);
  EXPECT_EQ(orsett::FormatJsonReport(Sample(), false, &sizes, &summary),
            "{\"groups\":[[\"/t/a\",\"/t/b c\"],[\"/t/x\",\"/t/y\",\"/t/z\"]],"
            "\"group_sizes\":[70000,5],"
            "\"incomplete\":[{\"path\":\"/t/part\",\"complete\":\"/t/whole\",\"size\":30000,"
            "\"complete_size\":1200000}],"
            "\"unreadable\":[{\"path\":\"/t/locked\",\"reason\":\"cannot open\"}],"
            "\"summary\":{\"groups\":2,\"files\":5,\"incomplete\":1,\"bytes_to_gain\":100010}}\n");
}

TEST(OrsettReport, ProgressCountsFilesNotOpens) {
  // The files shown are the first count, 6416, not the 11517 opens, and the units are decimal.
  EXPECT_EQ(ProgressLine({6416, 11517, 3300000000ull}), "orsett: 6416 files, 3.3 GB read");
}

TEST(OrsettReport, ProgressOnlyOnATerminalAfterASecond) {
  // With -1 the first line waits for 1000 ms of running; after that 200 ms must pass between
  // lines.
  const struct {
    bool terminal;
    int64_t elapsedMs, sinceShownMs;
    bool due;
  } cases[] = {
      {false, 5000, -1, false}, {true, 999, -1, false},  {true, 1000, -1, true},
      {true, 1500, 199, false}, {true, 1500, 200, true}, {false, 9000, 900, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProgressDue(c.terminal, c.elapsedMs, c.sinceShownMs), c.due)
        << c.terminal << " " << c.elapsedMs << " " << c.sinceShownMs;
}

}  // namespace
