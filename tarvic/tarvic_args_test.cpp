// The command line as Norvane and users write it: quoting rules, unquoted paths, options.
#include "tarvic_args.h"

#include "flv/findings.h"

#include <gtest/gtest.h>

namespace {

// Feeds whole command lines through the parser and compares the resulting options with what the
// user meant. ParseLine measures the program name, splits the rest from that offset, and hands the
// same string on as the raw line, so the offsets kept in the tokens match the text that unquoted
// paths are copied from. Two tests call the steps themselves, one to start from argv pieces with
// no raw line and one to supply a module path. The last test leaves parsing and compares the
// manual page with the finding catalogue.
TarvicOptions ParseLine(const std::string& line) {
  size_t start = ProgramNameLength(line, "");
  return ParseTarvicArguments(SplitWindowsArguments(line, start), line);
}

// The expected margin is filled in even for lines without -d; it is then 2, the default in
// TarvicOptions.
struct LineCase {
  const char* line;
  std::vector<std::string> files;
  bool quiet;
  int margin;
};

TEST(TarvicArgs, ReadsTheLinesNorvaneSends) {
  // An unquoted path gives up only options that trail it. In "-f D:\Rec\clip 01.flv -d 10" the run
  // "-d 10" ends the line and is read as the margin, while in "D:\talk -n notes.flv" the -n has
  // more path after it and stays in the name. In the last case the two backslashes before the
  // closing quote become one and the quote still closes, so -n is an option there.
  const LineCase cases[] = {
      {R"("C:\Tools\Tarvic.exe" -n -f "D:\Rec\clip 01.flv" -d 10)",
       {R"(D:\Rec\clip 01.flv)"},
       true,
       10},
      {R"("C:\Tools\Tarvic.exe" -n -f "D:\Rec\clip 01.flv")", {R"(D:\Rec\clip 01.flv)"}, true, 2},
      {R"(C:\Tools\Tarvic.exe -n -f D:\Rec\clip 01.flv -d 10)",
       {R"(D:\Rec\clip 01.flv)"},
       true,
       10},
      {R"(C:\Tools\Tarvic.exe -n -f D:\Rec\clip 01.flv -d 60 -n)",
       {R"(D:\Rec\clip 01.flv)"},
       true,
       60},
      {R"(C:\Tools\Tarvic.exe -f D:\Rec\clip  two   spaces.flv -n)",
       {R"(D:\Rec\clip  two   spaces.flv)"},
       true,
       2},
      {R"(C:\Tools\Tarvic.exe -f D:\Rec\clip 01.flv)", {R"(D:\Rec\clip 01.flv)"}, false, 2},
      {R"(C:\Tools\Tarvic.exe -d 60 -f D:\a b.flv -f "E:\c d.flv" -n)",
       {R"(D:\a b.flv)", R"(E:\c d.flv)"},
       true,
       60},
      {R"(C:\Tools\Tarvic.exe -f D:\talk -n notes.flv)", {R"(D:\talk -n notes.flv)"}, false, 2},
      {R"(C:\Tools\Tarvic.exe a.flv "b c.flv")", {"a.flv", "b c.flv"}, false, 2},
      {R"("C:\Program Files\Tarvic.exe" -n -f "D:\x.flv")", {R"(D:\x.flv)"}, true, 2},
      {R"(Tarvic.exe -f "D:\say \"hi\".flv")", {R"(D:\say "hi".flv)"}, false, 2},
      {R"(Tarvic.exe -f "D:\end\\" -n)", {R"(D:\end\)"}, true, 2},
  };
  for (const LineCase& c : cases) {
    TarvicOptions options = ParseLine(c.line);
    // The error comes first because a line that fails to parse also spoils the checks below; the
    // streamed line tells which case it was.
    EXPECT_EQ(options.error, "") << c.line;
    EXPECT_EQ(options.files, c.files) << c.line;
    EXPECT_EQ(options.quiet, c.quiet) << c.line;
    EXPECT_EQ(options.marginSeconds, c.margin) << c.line;
  }
}

TEST(TarvicArgs, UsageErrors) {
  // The -d cases cover a path standing where the number belongs and a negative number. "t.exe -n"
  // has a valid option but no file.
  for (const char* line :
       {"t.exe", "t.exe -n", "t.exe -f", "t.exe -x a.flv", "t.exe -d a.flv", "t.exe -d -3 a.flv"}) {
    EXPECT_NE(ParseLine(line).error, "") << line;
  }
}

TEST(TarvicArgs, HelpAndVersionNeedNoFile) {
  EXPECT_TRUE(ParseLine("t.exe --help").help);
  EXPECT_TRUE(ParseLine("t.exe -h").help);
  EXPECT_TRUE(ParseLine("t.exe --version").version);
  // A line with no file is otherwise a usage error, so --version has to be exempt from that check.
  EXPECT_EQ(ParseLine("t.exe --version").error, "");
}

TEST(TarvicArgs, JsonFlag) { EXPECT_TRUE(ParseLine("t.exe --json a.flv").json); }

TEST(TarvicArgs, ArgvPiecesOfAPathAreJoined) {
  const char* argv[] = {"tarvic", "-n", "-f", "/rec/clip", "01.flv", "-d", "10"};
  // The count of 7 includes the program name, which must not come out as a file. With an empty raw
  // line there is no typed spacing to copy, so the pieces are joined with one space.
  TarvicOptions options = ParseTarvicArguments(TokensFromArgv(7, const_cast<char**>(argv)), "");
  // Stops the test here if the count is off, since files[0] is read next.
  ASSERT_EQ(options.files.size(), 1u);
  EXPECT_EQ(options.files[0], "/rec/clip 01.flv");
  EXPECT_EQ(options.marginSeconds, 10);
}

TEST(TarvicArgs, ProgramNameWithSpacesUnquoted) {
  std::string line = R"(C:\Program Files\Tarvic.exe -n -f D:\x.flv)";
  // The module path differs from the line in letter case, and the name must still be recognised
  // past the space in "Program Files".
  size_t start = ProgramNameLength(line, R"(C:\program files\tarvic.exe)");
  TarvicOptions options = ParseTarvicArguments(SplitWindowsArguments(line, start), line);
  ASSERT_EQ(options.files.size(), 1u);
  EXPECT_EQ(options.files[0], R"(D:\x.flv)");
}

TEST(TarvicArgs, SplitsWithTheRuntimeRules) {
  // Backslashes are literal unless a quote follows them: a\\b keeps both, e\"f yields a plain
  // quote, and "g\\" yields one backslash and then closes. A doubled quote inside quotes, as in
  // "h""i", gives one quote and stays in the same argument.
  std::vector<ArgToken> tokens = SplitWindowsArguments(R"(a\\b "c d" e\"f "g\\" "h""i" j)", 0);
  std::vector<std::string> texts;
  for (const ArgToken& t : tokens) texts.push_back(t.text);
  EXPECT_EQ(texts, (std::vector<std::string>{R"(a\\b)", "c d", R"(e"f)", R"(g\)", R"(h"i)", "j"}));
  EXPECT_FALSE(tokens[0].quoted);
  EXPECT_TRUE(tokens[1].quoted);
}

TEST(TarvicArgs, ArchiveOptions) {
  TarvicOptions options = ParseLine("t.exe -r -j 4 --summary -q --json /srv/rec");
  EXPECT_EQ(options.error, "");
  EXPECT_TRUE(options.recursive && options.summary && options.errorsOnly && options.json);
  EXPECT_EQ(options.jobs, 4);
  EXPECT_EQ(options.files, (std::vector<std::string>{"/srv/rec"}));
  TarvicOptions spelled = ParseLine("t.exe --recursive --jobs 2 --errors-only a b");
  EXPECT_TRUE(spelled.recursive && spelled.errorsOnly);
  EXPECT_EQ(spelled.jobs, 2);
  EXPECT_EQ(ParseLine("t.exe a.flv").jobs, 0) << "0: one job per core";
  // Trailing options end an unquoted path as -n and -d do.
  TarvicOptions trailing = ParseLine(R"(t.exe -f D:\Rec\clip 01.flv -j 2 --summary)");
  EXPECT_EQ(trailing.files, (std::vector<std::string>{R"(D:\Rec\clip 01.flv)"}));
  EXPECT_TRUE(trailing.summary);
  EXPECT_EQ(trailing.jobs, 2);
  // The long form takes its value after '=' too, and then also ends an unquoted path.
  TarvicOptions joined = ParseLine(R"(t.exe -f D:\Rec\clip 01.flv --jobs=3)");
  EXPECT_EQ(joined.files, (std::vector<std::string>{R"(D:\Rec\clip 01.flv)"}));
  EXPECT_EQ(joined.jobs, 3);
  // Zero is the stored default for one job per core, but it is refused when typed. The full
  // message is compared, so rewording it means changing this line.
  EXPECT_EQ(ParseLine("t.exe --jobs=0 a.flv").error,
            "--jobs needs a number of files at once, 1 or more");
  // --json takes no value, so the token is not split at '=' and the message repeats it whole.
  EXPECT_EQ(ParseLine("t.exe --json=1 a.flv").error, "unknown option --json=1");
  // These lack a usable number or lack a path: -j swallows no file name as its value, and
  // "--jobs=" has nothing after the sign.
  for (const char* line : {"t.exe -j 0 a.flv", "t.exe -j a.flv", "t.exe --jobs -1 a.flv",
                           "t.exe -r", "t.exe -j 2", "t.exe --jobs= a.flv"}) {
    EXPECT_NE(ParseLine(line).error, "") << line;
  }
}

// The manual page carries the JSON schema and every finding code itself, from the catalogue.
TEST(TarvicManPage, DocumentsTheJsonKeysAndEveryFindingCode) {
  std::string page = TarvicManPage();
  EXPECT_NE(page.find(".SH JSON LINES\n"), std::string::npos);
  for (const char* key : {"path", "exitCode", "verdict", "size", "findingsLeftOut", "findings"}) {
    // The markup before the key and the newline after it pin a whole entry, so "findings" is not
    // satisfied by the entry for "findingsLeftOut".
    EXPECT_NE(page.find(std::string(".TP\n.B ") + key + "\n"), std::string::npos) << key;
  }
  EXPECT_NE(page.find("damaged_frame_data (7)"), std::string::npos);
  EXPECT_NE(page.find(".SH FINDING CODES\n"), std::string::npos);
  // Walks the kinds from 0 up to kCount, so a kind added before kCount is checked without touching
  // this test.
  for (int k = 0; k < static_cast<int>(FindingKind::kCount); k++) {
    FindingKind kind = static_cast<FindingKind>(k);
    std::string row = ".TP\n.B " + std::to_string(FindingCodeOf(kind)) + "\n";
    EXPECT_NE(page.find(row), std::string::npos) << row;
  }
  EXPECT_EQ(page.find("README"), std::string::npos) << "the page stands on its own";
}

}  // namespace
