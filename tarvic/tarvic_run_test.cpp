// The program's run over a fake file layer: exit codes for several files, quiet mode, usage.
#include "tarvic_run.h"

#include <gtest/gtest.h>

#include <map>

#include "flv_checker.h"
#include "flv_test_writer.h"

namespace {

struct FakeFiles {
  std::map<std::string, Bytes> files;
  std::map<std::string, int> refusals;
  MemorySource memory;
};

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
  fake->memory = MemorySource{found->second.data(), found->second.size()};
  *source = MakeMemorySource(fake->memory);
  return 0;
}

void CloseFake(void*, ByteSource*) {}

struct RunResult {
  int exitCode;
  RunOutput output;
};

RunResult RunWith(FakeFiles& fake, const std::string& line) {
  FileAccess access;
  access.context = &fake;
  access.open = OpenFake;
  access.close = CloseFake;
  RunResult run;
  run.exitCode = RunTarvic(ParseTarvicArguments(SplitWindowsArguments(line, 0), line), access, &run.output);
  return run;
}

FakeFiles Files() {
  FakeFiles fake;
  SyntheticPlan plan;
  plan.duration = 2;
  plan.audioFrames = 90;
  fake.files["good.flv"] = BuildSyntheticFlv(plan);
  Bytes cut = fake.files["good.flv"];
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
    EXPECT_EQ(RunWith(fake, c.line).exitCode, c.expected) << c.line;
    EXPECT_EQ(RunWith(fake, std::string("--json") + (c.line + 2)).output.out.rfind(
                  "{\"exitCode\":" + std::to_string(c.expected) + ",", 0),
              0u)
        << c.line;
  }
}

TEST(TarvicRun, ReportEndsWithTheVerdict) {
  FakeFiles fake = Files();
  RunResult run = RunWith(fake, "-f good.flv");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.out.find("verdict 0: sound: good.flv\n"), std::string::npos) << run.output.out;
}

TEST(TarvicRun, JsonIsOneObject) {
  FakeFiles fake = Files();
  RunResult run = RunWith(fake, "--json good.flv junk.flv");
  EXPECT_EQ(run.exitCode, kExitNotFlv);
  EXPECT_EQ(run.output.out.rfind("{\"exitCode\":1,\"files\":[{\"file\":\"good.flv\"", 0), 0u) << run.output.out;
  EXPECT_EQ(run.output.out.back(), '\n');
}

TEST(TarvicRun, UsageErrorAndHelp) {
  FakeFiles fake = Files();
  RunResult bad = RunWith(fake, "-q");
  EXPECT_EQ(bad.exitCode, kExitUsage);
  EXPECT_NE(bad.output.err.find("usage:"), std::string::npos);
  RunResult help = RunWith(fake, "--help");
  EXPECT_EQ(help.exitCode, 0);
  // Each code once, in the wording the report uses.
  for (int code : {0, 1, 2, 3, 4, 5, 6, 7, -1, -2, -3}) {
    char line[120];
    std::snprintf(line, sizeof line, "\n  %2d  %s\n", code, VerdictText(code));
    EXPECT_NE(help.output.out.find(line), std::string::npos) << line;
  }
  EXPECT_NE(help.output.out.find("lowest negative code"), std::string::npos);
}

}  // namespace
