// The program's run over a fake file layer: exit codes for several files, quiet mode, usage.
#include "tarvic_run.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "flv/flv_checker.h"
#include "flv/flv_test_writer.h"

namespace {

// Files and folders in memory. Opens may come from several workers at once: each gets its own
// source.
struct FakeFiles {
  // Open sources point into these bytes, so an entry must not change or go away during a run.
  std::map<std::string, Bytes> files;
  // Path to the exit code its open returns; looked up before files.
  std::map<std::string, int> refusals;
  std::map<std::string, std::vector<ListedEntry>> folders;
  std::set<std::string> unreadableFolders;
};

// Uses find, which never inserts, so several workers can read the shared maps at once without a
// lock.
int OpenFake(void* context, const std::string& path, ByteSource* source, std::string* message) {
  FakeFiles* fake = static_cast<FakeFiles*>(context);
  auto refusal = fake->refusals.find(path);
  if (refusal != fake->refusals.end()) {
    *message = "refused";
    return refusal->second;
  }
  auto found = fake->files.find(path);
  if (found == fake->files.end()) {
    *message = "missing";
    return kExitUnjudged;
  }
  // Allocated anew for each open, so that two workers reading the same file do not share a source;
  // CloseFake frees it through the source's context.
  MemorySource* memory = new MemorySource{found->second.data(), found->second.size()};
  *source = MakeMemorySource(*memory);
  return 0;
}

void CloseFake(void*, ByteSource* source) { delete static_cast<MemorySource*>(source->context); }

// An unreadable folder still counts as a folder, so that the walk tries to list it and meets the
// error.
bool IsFakeFolder(void* context, const std::string& path) {
  FakeFiles* fake = static_cast<FakeFiles*>(context);
  return fake->folders.count(path) > 0 || fake->unreadableFolders.count(path) > 0;
}

bool ListFake(void* context, const std::string& folder, std::vector<ListedEntry>* entries,
              std::string* message) {
  FakeFiles* fake = static_cast<FakeFiles*>(context);
  if (fake->unreadableFolders.count(folder) > 0) {
    *message = "cannot read the folder: denied";
    return false;
  }
  *entries = fake->folders.at(folder);
  return true;
}

struct RunResult {
  int exitCode;
  RunOutput output;
};

// The line holds no program name, so splitting starts at 0. openListed stays null, which sends
// files found by a walk through OpenFake too, and write stays null, so the report gathers in
// output.out. The separator keeps its default '/', which the folder test's paths depend on.
RunResult RunWith(FakeFiles& fake, const std::string& line) {
  FileAccess access;
  access.context = &fake;
  access.open = OpenFake;
  access.close = CloseFake;
  access.isFolder = IsFakeFolder;
  access.listFolder = ListFake;
  RunResult run;
  run.exitCode =
      RunTarvic(ParseTarvicArguments(SplitWindowsArguments(line, 0), line), access, &run.output);
  return run;
}

// One file for each outcome the tests need: whole, cut short, not FLV at all, and refused as in
// use. "missing.flv" is left out on purpose, so opening it fails.
FakeFiles Files() {
  FakeFiles fake;
  SyntheticPlan plan;
  plan.duration = 2;
  plan.audioFrames = 90;
  fake.files["good.flv"] = BuildSyntheticFlv(plan);
  Bytes cut = fake.files["good.flv"];
  // Losing 7 bytes at the end is enough for the verdict to become truncated.
  cut.resize(cut.size() - 7);
  fake.files["cut.flv"] = cut;
  fake.files["junk.flv"] = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
  fake.refusals["busy.flv"] = kExitInUse;
  return fake;
}

TEST(TarvicRun, QuietPrintsNothing) {
  FakeFiles fake = Files();
  RunResult run = RunWith(fake, "-n -f cut.flv");
  EXPECT_EQ(run.exitCode, kExitTruncated);
  EXPECT_EQ(run.output.out, "");
  EXPECT_EQ(run.output.err, "");
}

// A fault outweighs everything; a file that could not be judged outweighs sound ones.
TEST(TarvicRun, SeveralFilesGiveTheWorstVerdict) {
  FakeFiles fake = Files();
  // A positive code beats any negative one, so junk.flv (1) wins over missing.flv (-1). Among
  // negatives the lowest wins: missing.flv (-1) with busy.flv (-3) gives -3. The pairs come in
  // differing orders because position must not matter.
  struct Case {
    const char* line;
    int expected;
  } cases[] = {
      {"-n good.flv cut.flv junk.flv", kExitTruncated},
      {"-n junk.flv missing.flv good.flv", kExitNotFlv},
      {"-n busy.flv cut.flv", kExitTruncated},
      {"-n -f good.flv -f missing.flv", kExitUnjudged},
      {"-n good.flv busy.flv", kExitInUse},
      {"-n missing.flv busy.flv good.flv", kExitInUse},
      {"-n good.flv good.flv", kExitSound},
      {"-n busy.flv", kExitInUse},
      {"-n missing.flv", kExitUnjudged},
  };
  for (const Case& c : cases) {
    // Covers the single-threaded path, the parallel path and the default of one job per core. For
    // two files, -j 3 is capped at 2.
    for (const char* jobs : {"-j 1 ", "-j 3 ", ""}) {
      std::string line = jobs + std::string(c.line);
      EXPECT_EQ(RunWith(fake, line).exitCode, c.expected) << line;
      // The summary object carries the same code.
      std::string json =
          RunWith(fake, std::string("--json --summary ") + jobs + (c.line + 3)).output.out;
      // The search starts at size - 2 to step over the final newline, so it finds the one before
      // the last line. The run above uses c.line + 3, which drops the leading "-n " that would
      // silence the output.
      std::string last = json.substr(json.rfind('\n', json.size() - 2) + 1);
      EXPECT_NE(last.find("},\"exitCode\":" + std::to_string(c.expected) + ",\"seconds\":"),
                std::string::npos)
          << line << "\n"
          << json;
    }
  }
}

TEST(TarvicRun, ReportEndsWithTheVerdict) {
  FakeFiles fake = Files();
  RunResult run = RunWith(fake, "-f good.flv");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.out.find("verdict 0: sound: good.flv\n"), std::string::npos)
      << run.output.out;
}

TEST(TarvicRun, JsonIsOneLinePerFileThenTheSummary) {
  FakeFiles fake = Files();
  RunResult run = RunWith(fake, "--json --summary good.flv junk.flv");
  EXPECT_EQ(run.exitCode, kExitNotFlv);
  std::vector<std::string> lines;
  size_t start = 0;
  // Cuts the output at its newlines; each line, the last one too, must end in one for start to
  // move past it.
  while (start < run.output.out.size()) {
    size_t end = run.output.out.find('\n', start);
    lines.push_back(run.output.out.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 3u) << run.output.out;
  // rfind with position 0 can match only at the start, so this is a starts-with test; the keys
  // after the verdict are left open.
  EXPECT_EQ(lines[0].rfind("{\"path\":\"good.flv\",\"exitCode\":0,\"verdict\":\"sound\",", 0), 0u)
      << lines[0];
  EXPECT_EQ(lines[1].rfind("{\"path\":\"junk.flv\",\"exitCode\":1,\"verdict\":\"not_flv\",", 0), 0u)
      << lines[1];
  EXPECT_EQ(lines[2].rfind("{\"summary\":{\"files\":2,\"sound\":1,\"not_flv\":1,", 0), 0u)
      << lines[2];
}

TEST(TarvicRun, ErrorsOnlyLeavesOutTheSoundFiles) {
  FakeFiles fake = Files();
  // good.flv is named twice and never printed, yet the summary below must say 4 files and 2 sound:
  // the filter hides reports, not counts.
  RunResult run = RunWith(fake, "-q --summary good.flv cut.flv good.flv busy.flv");
  EXPECT_EQ(run.exitCode, kExitTruncated);
  EXPECT_EQ(run.output.out.find("good.flv"), std::string::npos) << run.output.out;
  EXPECT_NE(run.output.out.find("verdict 2: truncated: cut.flv\n"), std::string::npos)
      << run.output.out;
  EXPECT_NE(run.output.out.find("verdict -3: in use by another program: busy.flv\n"),
            std::string::npos);
  // The expected text stops after the exit code because the elapsed time that follows differs from
  // run to run.
  EXPECT_NE(
      run.output.out.find(
          "summary: 4 files: 2 sound, 1 truncated, 1 in use by another program; exit code 2; "),
      std::string::npos)
      << run.output.out;
  RunResult json = RunWith(fake, "--errors-only --json good.flv cut.flv");
  EXPECT_EQ(json.output.out.rfind("{\"path\":\"cut.flv\"", 0), 0u) << json.output.out;
  EXPECT_EQ(json.output.out.find("good.flv"), std::string::npos);
}

// Many files of every verdict: any number of jobs gives the one report, in the order named.
TEST(TarvicRun, JobsKeepTheReportInOrder) {
  FakeFiles fake = Files();
  std::string names;
  const char* kinds[] = {"good.flv", "cut.flv", "junk.flv", "busy.flv", "missing.flv"};
  // Mixes the kinds without a plain cycle: the first five picks are 0, 2, 4, 1, 3 and the next
  // five 1, 3, 0, 2, 4. Each kind comes up 30 times.
  for (int i = 0; i < 150; i++) names += std::string(" ") + kinds[(i * 7 + i / 5) % 5];
  RunResult one = RunWith(fake, "-j 1" + names);
  // Two empty reports would compare as equal, so the reference run has to have printed something.
  ASSERT_NE(one.output.out, "");
  // With 150 files, -j 2 (32 ahead) and -j 8 (128 ahead) can fill the window and make workers
  // wait, while 64 jobs allow 1024 ahead and never do.
  for (const char* jobs : {"-j 2", "-j 8", "--jobs 64", ""}) {
    RunResult many = RunWith(fake, jobs + names);
    EXPECT_EQ(many.output.out, one.output.out) << jobs;
    EXPECT_EQ(many.exitCode, one.exitCode) << jobs;
  }
}

// A tree in memory: only .flv files in any case, sorted by path, links skipped, an unreadable
// folder reported where it sorts; without -r a folder is no file.
TEST(TarvicRun, RecursiveFindsTheFlvFilesInPathOrder) {
  FakeFiles fake = Files();
  // Listed out of order, with entries that tempt a wrong match: a link and a folder that end in
  // .flv, a file named just "flv" with no dot, and "..", which must not lead the walk upwards.
  fake.folders["rec"] = {{"b.FLV", EntryKind::kFile},     {"a.flv", EntryKind::kFile},
                         {"notes.txt", EntryKind::kFile}, {"sub", EntryKind::kFolder},
                         {"link.flv", EntryKind::kOther}, {"locked", EntryKind::kFolder},
                         {"sub.flv", EntryKind::kFolder}, {"flv", EntryKind::kFile},
                         {"..", EntryKind::kFolder}};
  fake.folders["rec/sub"] = {{"c.flv", EntryKind::kFile}};
  // Sorts before rec/sub/c.flv, because '.' comes before '/' in byte order; sorting by folder name
  // alone would put "sub" first.
  fake.folders["rec/sub.flv"] = {{"d.flv", EntryKind::kFile}};
  fake.unreadableFolders.insert("rec/locked");
  for (const char* name : {"rec/a.flv", "rec/b.FLV", "rec/sub/c.flv", "rec/sub.flv/d.flv"}) {
    fake.files[name] = fake.files["good.flv"];
  }
  RunResult run = RunWith(fake, "-r rec cut.flv");
  std::vector<std::string> verdicts;
  size_t at = 0;
  // Gathers just the verdict lines, in order, so the comparison does not depend on the findings
  // printed between them.
  while ((at = run.output.out.find("verdict ", at)) != std::string::npos) {
    size_t end = run.output.out.find('\n', at);
    verdicts.push_back(run.output.out.substr(at, end - at));
    at = end;
  }
  EXPECT_EQ(verdicts, (std::vector<std::string>{
                          "verdict 0: sound: rec/a.flv",
                          "verdict 0: sound: rec/b.FLV",
                          "verdict -1: could not be judged: rec/locked",
                          "verdict 0: sound: rec/sub.flv/d.flv",
                          "verdict 0: sound: rec/sub/c.flv",
                          "verdict 2: truncated: cut.flv",
                      }))
      << run.output.out;
  EXPECT_NE(run.output.out.find(
                "cannot read the folder: denied\nverdict -1: could not be judged: rec/locked\n"),
            std::string::npos);
  // The truncated cut.flv (2) outweighs the unreadable folder (-1). The next run leaves cut.flv
  // out, and the folder's -1 then outweighs the sound files.
  EXPECT_EQ(run.exitCode, kExitTruncated);
  EXPECT_EQ(RunWith(fake, "-r rec").exitCode, kExitUnjudged);
  // Without -r the folder gets a single report under its own name and its contents are not
  // checked.
  RunResult plain = RunWith(fake, "rec");
  EXPECT_EQ(plain.exitCode, kExitUnjudged);
  EXPECT_NE(plain.output.out.find("verdict -1: could not be judged: rec\n"), std::string::npos)
      << plain.output.out;
}

TEST(TarvicRun, UsageErrorAndHelp) {
  FakeFiles fake = Files();
  // -q is a valid option, so the error comes from the missing file alone.
  RunResult bad = RunWith(fake, "-q");
  EXPECT_EQ(bad.exitCode, kExitUsage);
  // One line that says what is wrong, and where the help is.
  EXPECT_EQ(bad.output.err, "tarvic: no file named\nTry 'tarvic --help'.\n");
  RunResult help = RunWith(fake, "--help");
  EXPECT_EQ(help.exitCode, 0);
  // Each code once, in the wording the report uses; the negative ones as a shell sees them too.
  for (int code : {0, 1, 2, 3, 4, 5, 6, 7, -1, -2, -3}) {
    char line[120];
    // A POSIX shell sees only the low 8 bits of an exit code, so -1 shows as 255 and -3 as 253.
    if (code < 0) {
      std::snprintf(line, sizeof line, "\n  %2d  %s (%d in a POSIX shell)\n", code,
                    VerdictText(code), 256 + code);
    } else {
      std::snprintf(line, sizeof line, "\n  %2d  %s\n", code, VerdictText(code));
    }
    // The newlines at both ends make the whole row match, so extra text after the verdict would
    // fail.
    EXPECT_NE(help.output.out.find(line), std::string::npos) << line;
  }
  EXPECT_NE(help.output.out.find("lowest negative code"), std::string::npos);
}

}  // namespace
