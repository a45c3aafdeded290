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

TEST(TarvicRun, SeveralFilesGiveTheHighestCode) {
  FakeFiles fake = Files();
  EXPECT_EQ(RunWith(fake, "-n good.flv cut.flv junk.flv").exitCode, kExitTruncated);
  EXPECT_EQ(RunWith(fake, "-n -f good.flv -f missing.flv").exitCode, kExitSound);
  EXPECT_EQ(RunWith(fake, "-n missing.flv busy.flv").exitCode, kExitUnjudged);
  EXPECT_EQ(RunWith(fake, "-n busy.flv").exitCode, kExitInUse);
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
  EXPECT_NE(help.output.out.find("exit codes"), std::string::npos);
}

}  // namespace
