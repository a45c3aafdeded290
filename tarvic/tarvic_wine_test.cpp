// Starts the real Tarvic.exe as Norvane does (hidden, by command line, reading the exit code) on
// real and damaged files.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "base/code_page_windows.h"
#include "engine/checker_command.h"
#include "flv/flv_test_writer.h"
#include "testing/win_test_support.h"

namespace {

// Writes FLV files, sound or damaged in one known way, into scratch folders, starts the checker
// executable on them as a separate process and compares its exit code or captured output with the
// expected verdict. Cases() pairs file bytes with a margin and a code, and ExpectVerdicts runs
// each pair through both command-line forms. RunHidden gives only the exit code, while
// RunCapturing also returns the text. Scratch folders keep their contents between runs, so the
// walk test removes its links before making them.
std::string TarvicExe() { return NativePath(TARVIC_EXE_PATH); }

// Folders with a space, and one whose name's second Shift-JIS byte is a backslash (0x83 0x5C).
std::string ScratchFolder(const char* leaf) {
  std::string folder = NativePath(TARVIC_SCRATCH_DIR);
  // On a later run the folder exists and CreateDirectoryA fails; the result is ignored because the
  // folder is then usable as it is.
  CreateDirectoryA(folder.c_str(), nullptr);
  folder += "\\";
  folder += leaf;
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// Cases should keep to 2, 10 or 60. Any other number becomes Default here, while UnquotedLine
// would still write it after -d, so the two line forms would ask for different margins.
DurationMargin MarginFor(int seconds) {
  return seconds == 60   ? DurationMargin::SixtySeconds
         : seconds == 10 ? DurationMargin::TenSeconds
                         : DurationMargin::Default;
}

// Exactly the line Norvane builds.
std::string QuotedLine(const std::string& file, int margin) {
  char line[4096];
  EXPECT_TRUE(BuildCheckerCommandLine(TarvicExe().c_str(), file.c_str(), MarginFor(margin), line,
                                      sizeof line));
  return line;
}

// The path stays bare even with blanks in it, so the checker has to find where it ends. A margin
// of 60 appends -d 60; a margin of 2 is left out as the default.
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
  // CreateProcessA takes a non-const command line, hence the local copy.
  std::string line = commandLine;
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return -1000;
  }
  DWORD waited = WaitForSingleObject(process.hProcess, 60000);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // A checker still running after 60 seconds gives -2000, which no expectation here uses, instead
  // of 259 (STILL_ACTIVE) passing for an exit code.
  if (waited != WAIT_OBJECT_0) return -2000;
  // The unsigned code becomes signed again: 0xFFFFFFFD reads as -3.
  return static_cast<int>(exitCode);
}

Bytes Fixture(const char* name) {
  Bytes bytes;
  EXPECT_TRUE(ReadWholeFile(NativePath(std::string(TARVIC_TESTDATA_DIR) + "/" + name), &bytes))
      << name;
  return bytes;
}

// size must not exceed bytes.size(); the range is not checked.
Bytes Cut(const Bytes& bytes, uint64_t size) { return Bytes(bytes.begin(), bytes.begin() + size); }

Bytes ZeroTail(Bytes bytes) {
  bytes.resize(bytes.size() + 4096, 0);
  return bytes;
}

// The third audio tag steps back from 2000 to 1000 ms. The last one still reaches the claimed 3
// seconds, so only the order is wrong.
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

// The frame counts are fixed and only the claimed duration changes. A claim of 60 therefore
// expects verdict 4 with a margin of 10, but 0 with a margin of 60.
Bytes LongDuration(double duration) {
  SyntheticPlan plan;
  plan.duration = duration;
  plan.audioFrames = 130;
  plan.videoFrames = 75;
  return BuildSyntheticFlv(plan);
}

// An FLV tag header keeps its body size in bytes 1 to 3, high byte first: 00 01 2C is 300.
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
  // The 200 spare bytes keep the zeros at least 100 bytes away from both ends of the body. Without
  // such a frame the test fails and the bytes come back unchanged.
  if (body < size + 200) {
    ADD_FAILURE() << "no video frame of " << size + 200 << " bytes";
    return bytes;
  }
  // The tag header takes 11 bytes. For a body of 5000 and a size of 1024 the zeros start 1988
  // bytes into the body and stop 1988 before its end.
  uint64_t from = biggest + 11 + (body - size) / 2;
  std::fill(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + size),
            0);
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
  for (const char* name :
       {"h264_aac.flv", "flv1_mp3.flv", "audio_only.flv", "video_only.flv", "offset_start.flv",
        "piped.flv", "keyframe_index.flv", "high_rate.flv", "hevc_enhanced.flv"}) {
    Bytes bytes = Fixture(name);
    std::vector<uint64_t> tags = TagOffsets(bytes);
    // A fixture with fewer than 20 tags adds no cases, which also keeps the middle-tag index below
    // within range.
    if (tags.size() < 20) continue;
    cases.push_back({name, bytes, 2, 0});
    cases.push_back({name, bytes, 60, 0});
    // Thirteen bytes past the start of the middle tag is its 11-byte header and two bytes more, so
    // the file ends inside a tag.
    cases.push_back({name, Cut(bytes, tags[tags.size() / 2] + 13), 2, 2});
    cases.push_back({name, ZeroTail(bytes), 10, 3});
    // Seven bytes end inside the 9-byte FLV header.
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
  // Cutting where a tag starts leaves only whole tags, so nothing looks torn. Only the shortfall
  // against the claimed 3 seconds remains, hence 4 and not 2.
  cases.push_back(
      {"cut on a tag boundary, duration still full", Cut(whole, TagOffsets(whole)[40]), 2, 4});
  return cases;
}

// The index gives each case its own file, and the blank in "clip 0.flv" puts a space in the path
// whatever the folder is called.
void ExpectVerdicts(const char* leaf) {
  std::string folder = ScratchFolder(leaf);
  int index = 0;
  for (const Case& c : Cases()) {
    std::string file = folder + "\\clip " + std::to_string(index++) + ".flv";
    ASSERT_TRUE(WriteWholeFile(file, c.bytes)) << file;
    EXPECT_EQ(RunHidden(QuotedLine(file, c.margin)), c.expected) << c.name << " quoted " << file;
    EXPECT_EQ(RunHidden(UnquotedLine(file, c.margin)), c.expected)
        << c.name << " unquoted " << file;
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
  // Held open with write access, as by a recorder still at work. While this handle lives, an open
  // that does not share writing fails, and one that shares it succeeds.
  HANDLE writer = CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(RunHidden(QuotedLine(file, 2)), -3);
  EXPECT_EQ(RunHidden(UnquotedLine(file, 2)), -3);
  CloseHandle(writer);
  // The same bytes are sound once the writer is gone, so the -3 above came from the open handle
  // and not from the content.
  EXPECT_EQ(RunHidden(QuotedLine(file, 2)), 0);
}

TEST(TarvicExe, UsageErrorAndHelp) {
  EXPECT_EQ(RunHidden("\"" + TarvicExe() + "\" -n"), -2);
  EXPECT_EQ(RunHidden("\"" + TarvicExe() + "\" --help"), 0);
}

// Hidden, its standard output read through a pipe; the exit code in *exitCode.
std::string RunCapturing(const std::string& commandLine, int* exitCode) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd, writeEnd;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return "no pipe";
  // Both ends were created inheritable, but the child needs only the write end.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
  startup.wShowWindow = SW_HIDE;
  startup.hStdOutput = writeEnd;
  // Errors go into the same pipe, so the returned text holds both streams.
  startup.hStdError = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process = {};
  std::string line = commandLine;
  BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                &startup, &process);
  // The parent's copy has to close before the loop: ReadFile reports the end of the pipe only once
  // every write handle is closed, so the loop would otherwise never finish.
  CloseHandle(writeEnd);
  std::string out;
  // When the start fails, *exitCode keeps the caller's value.
  if (started) {
    char buffer[4096];
    DWORD got;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
      out.append(buffer, got);
    // Waiting comes after reading, since a child that fills the pipe blocks until someone empties
    // it.
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    *exitCode = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(readEnd);
  return out;
}

std::vector<std::string> VerdictLines(const std::string& out) {
  std::vector<std::string> lines;
  size_t at = 0;
  while ((at = out.find("verdict ", at)) != std::string::npos) {
    size_t end = out.find_first_of("\r\n", at);
    lines.push_back(out.substr(at, end - at));
    // If no line end follows, end is npos: substr takes the rest, and the next find from npos ends
    // the loop.
    at = end;
  }
  return lines;
}

// Several files at once give the several-file exit code and one report for any number of jobs;
// -r walks the folder in path order, past links of both kinds, with Shift-JIS and 8.3-prone names.
TEST(TarvicExe, SeveralFilesAndAFolderWalk) {
  std::string folder = ScratchFolder("walk");
  std::string outside = ScratchFolder("walk-outside");
  Bytes sound = LongDuration(3);
  Bytes cut = Cut(sound, TagOffsets(sound)[20] + 13);
  CreateDirectoryA((folder + "\\sub").c_str(), nullptr);
  CreateDirectoryA((folder + "\\\x83\x5c").c_str(), nullptr);  // a trail byte 0x5C
  // B.FLV tests the extension in capitals. notes.txt holds damaged bytes, so a walk that took it
  // would add a verdict line.
  const std::pair<const char*, const Bytes*> files[] = {
      {"a.flv", &sound},      {"B.FLV", &cut},           {"long name of a recording.flv", &sound},
      {"sub\\c.flv", &sound}, {"\x83\x5c\\d.flv", &cut}, {"notes.txt", &cut}};
  for (const auto& file : files)
    ASSERT_TRUE(WriteWholeFile(folder + "\\" + file.first, *file.second)) << file.first;
  // This damaged file lies outside the walked folder and is reachable only through the two links,
  // so following either would show as an extra verdict.
  ASSERT_TRUE(WriteWholeFile(outside + "\\away.flv", cut));
  RemoveUnixSymbolicLink(folder + "\\linked");
  RemoveUnixSymbolicLink(folder + "\\alias.flv");
  ASSERT_TRUE(MakeUnixSymbolicLink(outside, folder + "\\linked"));
  MakeUnixSymbolicLink(outside + "\\away.flv",
                       folder + "\\alias.flv");  // Wine shows it as a plain file
  ASSERT_TRUE(PathExists(folder + "\\alias.flv"));

  std::string exe = "\"" + TarvicExe() + "\"";
  int exitCode = 0;
  std::string one = RunCapturing(exe + " -r -j 1 \"" + folder + "\"", &exitCode);
  EXPECT_EQ(exitCode, 2) << one;
  // Redirected on a Japanese system: Shift-JIS, as the folder's own name is, Japanese verdicts.
  const std::string& root = folder;
  // The order is by byte: B (0x42) comes before a (0x61), and the folder starting with 0x83 comes
  // after all ASCII names.
  EXPECT_EQ(VerdictLines(one), (std::vector<std::string>{
                                   "verdict 2: 途中で切れている: " + root + "\\B.FLV",
                                   "verdict 0: 正常: " + root + "\\a.flv",
                                   "verdict 0: 正常: " + root + "\\long name of a recording.flv",
                                   "verdict 0: 正常: " + root + "\\sub\\c.flv",
                                   "verdict 2: 途中で切れている: " + root + "\\\x83\x5c\\d.flv",
                               }))
      << one;
  int manyCode = 0;
  // Four jobs must give the same bytes as one, so the report cannot depend on which file finishes
  // first.
  EXPECT_EQ(RunCapturing(exe + " -r -j 4 \"" + folder + "\"", &manyCode), one);
  EXPECT_EQ(manyCode, 2);

  std::string quoted;
  for (const char* name : {"a.flv", "B.FLV", "sub\\c.flv"})
    quoted += " \"" + folder + "\\" + name + "\"";
  EXPECT_EQ(RunHidden(exe + " -n -j 3" + quoted), 2);
  std::string errors = RunCapturing(exe + " -q --summary -j 2" + quoted, &exitCode);
  // With -q the sound files lose their lines, and only the cut one is left.
  EXPECT_EQ(VerdictLines(errors),
            (std::vector<std::string>{"verdict 2: 途中で切れている: " + root + "\\B.FLV"}))
      << errors;
  // The match stops at the last semicolon; whatever follows it is not compared.
  EXPECT_NE(errors.find("summary: 3 files: 2 正常, 1 途中で切れている; exit code 2; "),
            std::string::npos)
      << errors;
  // Beside a sound file, the one that cannot be judged decides the exit code.
  EXPECT_EQ(RunHidden(exe + " -n -j 2 \"" + folder + "\\a.flv\" \"" + folder + "\\missing.flv\""),
            -1);
  EXPECT_EQ(RunHidden(exe + " -n \"" + folder + "\""), -1);  // a folder without -r is no file
  EXPECT_EQ(RunHidden(exe + " -n -j 0" + quoted), -2);
  RemoveUnixSymbolicLink(folder + "\\linked");
  RemoveUnixSymbolicLink(folder + "\\alias.flv");
}

// A Japanese name reaches a redirected text report as Shift-JIS and the JSON as UTF-8.
TEST(TarvicExe, RedirectedReportsKeepJapaneseNames) {
  std::string folder = ScratchFolder("録画");
  std::string file = folder + "\\番組.flv";
  ASSERT_TRUE(WriteWholeFile(file, LongDuration(3)));
  std::string exe = "\"" + TarvicExe() + "\"";
  int exitCode = -9;
  std::string text = RunCapturing(exe + " \"" + file + "\"", &exitCode);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(VerdictLines(text), (std::vector<std::string>{"verdict 0: 正常: " + file})) << text;
  EXPECT_EQ(text.find(file + ":0: info: "), 0u) << text;
  std::string json = RunCapturing(exe + " --json \"" + file + "\"", &exitCode);
  std::string escaped;
  // JSON doubles each backslash. The conversion to UTF-8 comes first because in Shift-JIS the byte
  // 0x5C can be the second half of a character, while in UTF-8 it is always a backslash.
  for (char c : Utf8FromAnsi(file)) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  EXPECT_EQ(json.find("{\"path\":\"" + escaped + "\",\"exitCode\":0,\"verdict\":\"sound\""), 0u)
      << json;
}

}  // namespace
