// Running the checker: a real child process that logs what it received and exits as it is told.
#include "engine/checker_invocation.h"

#include <gtest/gtest.h>

#include <string>

#include <shlwapi.h>

#include "engine/checker_command.h"
#include "testing/win_test_support.h"

namespace {

class RunCheckerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitAppContext(context, GetModuleHandleA(nullptr));
    lstrcpynA(context.checkerPath, FakeCheckerPath().c_str(), sizeof(context.checkerPath));
    log = folder / "checker.log";
    SetEnvironmentVariableA("FAKE_CHECKER_LOG", log.c_str());
  }
  void TearDown() override {
    // The variables belong to the whole test process, so they are cleared here to keep them from
    // reaching later tests.
    SetEnvironmentVariableA("FAKE_CHECKER_LOG", nullptr);
    SetEnvironmentVariableA("FAKE_CHECKER_EXIT", nullptr);
  }

  // A file whose first line tells the stand-in checker its exit code.
  std::string MakeFile(const std::string& relative, const std::string& content) {
    std::string path = folder / relative;
    char parent[MAX_PATH];
    lstrcpynA(parent, path.c_str(), sizeof(parent));
    PathRemoveFileSpecA(parent);  // a byte search for '\\' would split "表"
    MakeFolders(parent);
    EXPECT_TRUE(WriteTextFile(path, content));
    return path;
  }

  TempFolder folder;
  AppContext context;
  std::string log;
};

TEST_F(RunCheckerTest, PassesTheQuotedPathAndTheMargin) {
  const char* const relatives[] = {"clip01.flv", "my videos\\clip 01.flv", "ソ\\表 clip.flv",
                                   "a -d 60\\clip -d 60.flv"};
  const struct {
    DurationMargin margin;
    const char* suffix;
  } margins[] = {{DurationMargin::Default, ""},
                 {DurationMargin::TenSeconds, " -d 10"},
                 {DurationMargin::SixtySeconds, " -d 60"}};
  for (const char* relative : relatives) {
    std::string file = MakeFile(relative, "exit=7\n");
    for (const auto& m : margins) {
      // Removes the line of the previous margin, so the text compared below can only come from
      // this run.
      DeleteFileA(log.c_str());
      context.durationMargin = m.margin;
      // The stand-in checker reads the verdict from the file, so 7 proves the path arrived whole.
      EXPECT_EQ(7u, RunChecker(file.c_str(), context)) << relative;
      std::string expected =
          "\"" + FakeCheckerPath() + "\" -n -f \"" + file + "\"" + m.suffix + "\n";
      EXPECT_EQ(expected, ReadTextFile(log)) << relative;
    }
  }
}

TEST_F(RunCheckerTest, ReturnsTheExitCodeThatTheVerdictRuleReads) {
  std::string file = MakeFile("clip.flv", "");
  const struct {
    const char* code;
    uint32_t expected;
    bool faulty;
  } cases[] = {
      {"1", 1, true},
      {"0x7FFFFFFF", 0x7FFFFFFF, true},
      {"0", 0, false},
      {"-1", 0xFFFFFFFF, false},
      {"0xC0000005", 0xC0000005, false},
  };
  for (const auto& c : cases) {
    // The file is empty, so the code comes from this variable and not from a first line.
    SetEnvironmentVariableA("FAKE_CHECKER_EXIT", c.code);
    uint32_t exitCode = RunChecker(file.c_str(), context);
    // The code comes back as unsigned 32 bits: -1 arrives as 0xFFFFFFFF, and only IsFaultyExitCode
    // reads the sign.
    EXPECT_EQ(c.expected, exitCode) << c.code;
    EXPECT_EQ(c.faulty, IsFaultyExitCode(exitCode)) << c.code;
  }
}

TEST_F(RunCheckerTest, AMissingCheckerYieldsZero) {
  std::string file = MakeFile("clip.flv", "exit=3\n");
  std::string missing = folder / "Tarvic.exe";
  lstrcpynA(context.checkerPath, missing.c_str(), sizeof(context.checkerPath));
  // The file asks for 3, so 0 shows that no checker read it.
  EXPECT_EQ(0u, RunChecker(file.c_str(), context));
}

TEST_F(RunCheckerTest, ALineThatDoesNotFitRunsNothing) {
  // Two paths of 255 bytes each make a line of 521 characters with the quotes and options.
  size_t nameLength = 255 - folder.path().size() - 1;
  // The name length leaves out the folder and one separator; taking 4 off for the extension brings
  // the whole path to 255 bytes.
  std::string checker = folder / (std::string(nameLength - 4, 'c') + ".exe");
  std::string file = folder / (std::string(nameLength - 4, 'f') + ".flv");
  // A working copy stands at the long path, so a missing program can't be the reason for the 0
  // below.
  ASSERT_TRUE(CopyFileA(FakeCheckerPath().c_str(), checker.c_str(), FALSE));
  ASSERT_TRUE(WriteTextFile(file, "exit=7\n"));
  lstrcpynA(context.checkerPath, checker.c_str(), sizeof(context.checkerPath));
  EXPECT_EQ(0u, RunChecker(file.c_str(), context));
  // Without a log no checker started; had one run, the file would also have made it return 7.
  EXPECT_FALSE(PathExists(log));
}

}  // namespace
