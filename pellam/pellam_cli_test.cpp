// The real Linux program as a script runs it: exit codes, messages, a full disk, a folder that
// takes nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>

#include "pellam_test_files.h"

namespace {

struct ProgramRun {
  int exitCode;
  std::string output;
};

ProgramRun RunPellam(const std::string& arguments, const std::string& prefix = "") {
  std::string command = prefix + "'" + PELLAM_EXE + "' " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ProgramRun run{-1, ""};
  if (pipe == nullptr) return run;
  char chunk[4096];
  size_t count;
  while ((count = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, count);
  int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

TEST(PellamProgram, ExitCodesAndMessages) {
  ScratchFolder folder("cli");
  std::string input = folder / "in.flv";
  Bytes original = LoadPellamFixture("av.flv");
  Bytes cut(original.begin(), original.begin() + original.size() * 3 / 4);
  ASSERT_TRUE(WriteWholeFile(input, cut));
  ASSERT_TRUE(WriteWholeFile(folder / "text.flv", Bytes{'h', 'e', 'l', 'l', 'o'}));

  ProgramRun repair = RunPellam("repair " + Quoted(input) + " " + Quoted(folder / "out.flv"));
  EXPECT_EQ(repair.exitCode, 0) << repair.output;
  EXPECT_NE(repair.output.find("repaired"), std::string::npos) << repair.output;
  ProgramRun split =
      RunPellam("split --max-minutes=1 " + Quoted(input) + " " + Quoted(folder.path()));
  EXPECT_EQ(split.exitCode, 0) << split.output;
  ProgramRun nothing =
      RunPellam("repair " + Quoted(folder / "text.flv") + " " + Quoted(folder / "t.flv"));
  EXPECT_EQ(nothing.exitCode, 1);
  EXPECT_NE(nothing.output.find("not an FLV file"), std::string::npos) << nothing.output;
  ProgramRun usage =
      RunPellam("split --max-mb lots " + Quoted(input) + " " + Quoted(folder.path()));
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_EQ(usage.output,
            "pellam: the limit must be a whole number above 0: lots\nTry 'pellam --help'.\n");
  ProgramRun unknown = RunPellam("split --max-hours=1 " + Quoted(input) + " d");
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_EQ(unknown.output, "pellam: unknown option --max-hours=1\nTry 'pellam --help'.\n");
  EXPECT_EQ(RunPellam("--bogus").output, "pellam: unknown option --bogus\nTry 'pellam --help'.\n");
  EXPECT_EQ(RunPellam("trim a b").output, "pellam: unknown command: trim\nTry 'pellam --help'.\n");
  ASSERT_TRUE(WriteWholeFile(folder / "sound.flv", original));
  ProgramRun sound =
      RunPellam("repair " + Quoted(folder / "sound.flv") + " " + Quoted(folder / "s.flv"));
  EXPECT_EQ(sound.exitCode, 5) << sound.output;
  EXPECT_NE(sound.output.find("nothing to repair"), std::string::npos) << sound.output;
  ASSERT_EQ(std::remove((folder / "sound.flv").c_str()), 0);
  EXPECT_EQ(folder.Names(),
            (std::vector<std::string>{"in.flv", "in_001.flv", "out.flv", "text.flv"}));
}

TEST(PellamProgram, AFullDiskOrAFullFolderLeavesNoFile) {
  ScratchFolder folder("cli-full");
  std::string input = folder / "in.flv";
  ASSERT_TRUE(WriteWholeFile(input, CutFixture("av.flv")));
  // A file-size limit of 16 KiB makes the real writes fail as on a full disk; the signal is ignored
  // so that the program sees the error.
  ProgramRun full = RunPellam("repair " + Quoted(input) + " " + Quoted(folder / "out.flv"),
                              "trap '' XFSZ; ulimit -f 16; ");
  EXPECT_EQ(full.exitCode, 3) << full.output;
  EXPECT_NE(full.output.find("could not be written"), std::string::npos) << full.output;
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"in.flv"});
  // /proc has no free space and takes no new file, not even from root: refused before a byte is
  // written.
  ProgramRun closed = RunPellam("repair " + Quoted(input) + " /proc/out.flv");
  EXPECT_EQ(closed.exitCode, 3) << closed.output;
  EXPECT_NE(closed.output.find("not enough free space"), std::string::npos) << closed.output;
  ProgramRun splitClosed = RunPellam("split --max-mb 1 " + Quoted(input) + " /proc/self");
  EXPECT_EQ(splitClosed.exitCode, 3) << splitClosed.output;
}

// An output whose own name fits but whose temporary name does not: the message says so.
TEST(PellamProgram, AnOutputNameTooLongForItsTemporaryNameIsSaidSo) {
  ScratchFolder folder("cli-long");
  std::string input = folder / "in.flv";
  ASSERT_TRUE(WriteWholeFile(input, CutFixture("av.flv")));
  std::string name = std::string(250, 'n') + ".flv";  // 254 bytes; with ".pellam-tmp" 265
  ProgramRun run = RunPellam("repair " + Quoted(input) + " " + Quoted(folder / name));
  EXPECT_EQ(run.exitCode, 3) << run.output;
  EXPECT_NE(run.output.find("the name is too long"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("every temporary name is taken"), std::string::npos) << run.output;
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"in.flv"});
}

// A long recording whose repair takes a while: one AAC configuration, then 1000 frames of 64 KiB,
// the last one cut short (a sound file would need no repair).
Bytes LongRecording() {
  Bytes file;
  AppendFlvHeader(file, kFlagsAudio);
  AppendTag(file, 8, 0, AacBody(0, 2));
  for (uint32_t i = 0; i < 1000; i++) AppendTag(file, 8, 23 * i, AacBody(1, 65536));
  file.resize(file.size() - 1000);
  return file;
}

bool IsFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// Ctrl-C or SIGTERM while the output is being written: the temporary file goes, nothing is kept,
// and the exit code says cancelled.
TEST(PellamProgram, InterruptedWhileWritingItLeavesNoTemporaryFile) {
  ScratchFolder folder("cli-signal");
  std::string input = folder / "in.flv";
  ASSERT_TRUE(WriteWholeFile(input, LongRecording()));
  std::string output = folder / "out.flv";
  for (int signalNumber : {SIGTERM, SIGINT}) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      freopen("/dev/null", "w", stderr);
      execl(PELLAM_EXE, "pellam", "repair", input.c_str(), output.c_str(), nullptr);
      _exit(127);
    }
    bool writing = false;
    for (int waited = 0; waited < 20000 && !writing; waited++) {
      writing = IsFile(output + ".pellam-tmp");
      if (!writing) usleep(1000);
    }
    EXPECT_TRUE(writing) << "the signal must land while the output is written";
    kill(child, signalNumber);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "signal " << signalNumber;
    EXPECT_EQ(WEXITSTATUS(status), 4) << "signal " << signalNumber;
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"in.flv"}) << "signal " << signalNumber;
  }
}

}  // namespace
