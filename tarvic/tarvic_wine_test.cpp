// Starts the real Tarvic.exe as Norvane does (hidden, by command line, reading the exit code) on real and damaged files.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "engine/checker_command.h"
#include "flv_test_writer.h"

namespace {

std::string TarvicExe() { return NativePath(TARVIC_EXE_PATH); }

// Folders with a space, and one whose name's second Shift-JIS byte is a backslash (0x83 0x5C).
std::string ScratchFolder(const char* leaf) {
  std::string folder = NativePath(TARVIC_SCRATCH_DIR);
  CreateDirectoryA(folder.c_str(), nullptr);
  folder += "\\";
  folder += leaf;
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

DurationMargin MarginFor(int seconds) {
  return seconds == 60 ? DurationMargin::SixtySeconds : seconds == 10 ? DurationMargin::TenSeconds
                                                                       : DurationMargin::Default;
}

// Exactly the line Norvane builds.
std::string QuotedLine(const std::string& file, int margin) {
  char line[4096];
  EXPECT_TRUE(BuildCheckerCommandLine(TarvicExe().c_str(), file.c_str(), MarginFor(margin), line, sizeof line));
  return line;
}

std::string UnquotedLine(const std::string& file, int margin) {
  std::string line = TarvicExe() + " -n -f " + file;
  if (margin != 2) line += " -d " + std::to_string(margin);
  return line;
}

// Hidden, waited for, exit code read as signed 32 bits; -1000 when it could not be started.
int RunHidden(const std::string& commandLine) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process = {};
  std::string line = commandLine;
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return -1000;
  }
  DWORD waited = WaitForSingleObject(process.hProcess, 60000);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (waited != WAIT_OBJECT_0) return -2000;
  return static_cast<int>(exitCode);
}

Bytes Fixture(const char* name) {
  Bytes bytes;
  EXPECT_TRUE(ReadWholeFile(NativePath(std::string(TARVIC_TESTDATA_DIR) + "/" + name), &bytes)) << name;
  return bytes;
}

Bytes Cut(const Bytes& bytes, uint64_t size) { return Bytes(bytes.begin(), bytes.begin() + size); }

Bytes ZeroTail(Bytes bytes) {
  bytes.resize(bytes.size() + 4096, 0);
  return bytes;
}

Bytes Backwards() {
  Bytes out;
  AppendFlvHeader(out);
  AppendTag(out, 18, 0, MetaDataBody({{"duration", 3}}));
  for (uint32_t t : {0u, 2000u, 1000u, 3000u}) AppendTag(out, 8, t, AacBody());
  return out;
}

Bytes NoMedia() {
  Bytes out;
  AppendFlvHeader(out);
  AppendTag(out, 18, 0, MetaDataBody({{"duration", 3}}));
  return out;
}

Bytes LongDuration(double duration) {
  SyntheticPlan plan;
  plan.duration = duration;
  plan.audioFrames = 130;
  plan.videoFrames = 75;
  return BuildSyntheticFlv(plan);
}

uint32_t DataSizeAt(const Bytes& bytes, uint64_t tag) {
  return (uint32_t(bytes[tag + 1]) << 16) | (uint32_t(bytes[tag + 2]) << 8) | bytes[tag + 3];
}

// size zero bytes in the middle of the biggest video frame; no tag header touched.
Bytes ZeroedFrame(const Bytes& original, uint64_t size) {
  uint64_t biggest = 0;
  uint32_t body = 0;
  for (uint64_t tag : TagOffsets(original)) {
    if (original[tag] == 9 && DataSizeAt(original, tag) > body) {
      biggest = tag;
      body = DataSizeAt(original, tag);
    }
  }
  Bytes bytes = original;
  if (body < size + 200) {
    ADD_FAILURE() << "no video frame of " << size + 200 << " bytes";
    return bytes;
  }
  uint64_t from = biggest + 11 + (body - size) / 2;
  std::fill(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + size), 0);
  return bytes;
}

struct Case {
  const char* name;
  Bytes bytes;
  int margin;
  int expected;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const char* name : {"h264_aac.flv", "flv1_mp3.flv", "audio_only.flv", "video_only.flv", "offset_start.flv",
                           "piped.flv", "keyframe_index.flv", "high_rate.flv", "hevc_enhanced.flv"}) {
    Bytes bytes = Fixture(name);
    std::vector<uint64_t> tags = TagOffsets(bytes);
    if (tags.size() < 20) continue;
    cases.push_back({name, bytes, 2, 0});
    cases.push_back({name, bytes, 60, 0});
    cases.push_back({name, Cut(bytes, tags[tags.size() / 2] + 13), 2, 2});
    cases.push_back({name, ZeroTail(bytes), 10, 3});
    cases.push_back({name, Cut(bytes, 7), 2, 1});
  }
  for (const char* name : {"high_rate.flv", "hevc_enhanced.flv"}) {
    for (uint64_t size : {512, 1024, 4096}) {
      cases.push_back({name, ZeroedFrame(Fixture(name), size), 2, 7});
    }
  }
  cases.push_back({"backwards", Backwards(), 2, 6});
  cases.push_back({"no media", NoMedia(), 2, 5});
  cases.push_back({"sixty seconds claimed", LongDuration(60), 10, 4});
  cases.push_back({"sixty seconds claimed, margin 60", LongDuration(60), 60, 0});
  Bytes whole = LongDuration(3);
  cases.push_back({"cut on a tag boundary, duration still full", Cut(whole, TagOffsets(whole)[40]), 2, 4});
  return cases;
}

void ExpectVerdicts(const char* leaf) {
  std::string folder = ScratchFolder(leaf);
  int index = 0;
  for (const Case& c : Cases()) {
    std::string file = folder + "\\clip " + std::to_string(index++) + ".flv";
    ASSERT_TRUE(WriteWholeFile(file, c.bytes)) << file;
    EXPECT_EQ(RunHidden(QuotedLine(file, c.margin)), c.expected) << c.name << " quoted " << file;
    EXPECT_EQ(RunHidden(UnquotedLine(file, c.margin)), c.expected) << c.name << " unquoted " << file;
  }
}

TEST(TarvicExe, VerdictsInAFolderWithSpaces) { ExpectVerdicts("with space"); }

TEST(TarvicExe, VerdictsInAShiftJisFolder) { ExpectVerdicts("ソ"); }

TEST(TarvicExe, UnjudgedAndInUse) {
  std::string folder = ScratchFolder("odd ones");
  EXPECT_EQ(RunHidden(QuotedLine(folder + "\\missing.flv", 2)), -1);
  EXPECT_EQ(RunHidden(QuotedLine(folder, 2)), -1);
  std::string file = folder + "\\recording now.flv";
  ASSERT_TRUE(WriteWholeFile(file, LongDuration(3)));
  HANDLE writer = CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(RunHidden(QuotedLine(file, 2)), -3);
  EXPECT_EQ(RunHidden(UnquotedLine(file, 2)), -3);
  CloseHandle(writer);
  EXPECT_EQ(RunHidden(QuotedLine(file, 2)), 0);
}

TEST(TarvicExe, UsageErrorAndHelp) {
  EXPECT_EQ(RunHidden("\"" + TarvicExe() + "\" -n"), -2);
  EXPECT_EQ(RunHidden("\"" + TarvicExe() + "\" --help"), 0);
}

// The new options reach Tarvic.exe too: several files at once give the several-file exit code;
// a folder walk is refused with a usage error rather than done unsafely.
TEST(TarvicExe, SeveralFilesAtOnceAndNoFolderWalk) {
  std::string folder = ScratchFolder("several");
  Bytes sound = LongDuration(3);
  std::vector<std::string> files;
  const Bytes contents[] = {sound, Cut(sound, TagOffsets(sound)[20] + 13), sound, Cut(sound, 7)};
  for (size_t i = 0; i < 4; i++) {
    files.push_back(folder + "\\clip " + std::to_string(i) + ".flv");
    ASSERT_TRUE(WriteWholeFile(files.back(), contents[i]));
  }
  std::string quoted;
  for (const std::string& file : files) quoted += " \"" + file + "\"";
  std::string exe = "\"" + TarvicExe() + "\"";
  EXPECT_EQ(RunHidden(exe + " -n -j 4" + quoted), 2);
  EXPECT_EQ(RunHidden(exe + " -q --summary --json -j 1" + quoted), 2);
  EXPECT_EQ(RunHidden(exe + " -n -j 3 \"" + files[0] + "\" \"" + folder + "\\missing.flv\""), -1);
  EXPECT_EQ(RunHidden(exe + " -n -r \"" + folder + "\""), -2);
  EXPECT_EQ(RunHidden(exe + " -n -j 0" + quoted), -2);
}

}  // namespace
