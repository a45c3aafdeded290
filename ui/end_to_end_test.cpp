// As a user would: Norvane.exe with the real checker beside it, a folder on its
// command line, Start pressed, and the results read back from the window and the recycle bin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/win_test_support.h"
#include "ui/control_ids.h"

namespace {

// Runs the built program on a folder of sound and damaged recordings and checks that only the
// damaged ones reach the recycle bin. The helpers make the damaged files by cutting a fixture
// short or zeroing part of a frame. The test lays out the programs and the folder tree before it
// starts the process, then drives the window with posted messages and reads results from its
// controls, the bin and the disk. The program works in its own process, so results are polled with
// a time limit rather than read once.
std::string Fixture(const char* name) {
  return WindowsPathOf(std::string(TARVIC_TESTDATA) + "/" + name);
}

// Keeps the leading share of the bytes, rounded down: 0.6 of 1001 bytes keeps 600. An empty source
// counts as a failure.
bool CopyCut(const std::string& from, const std::string& to, double share) {
  std::string content = ReadTextFile(from);
  return !content.empty() &&
         WriteTextFile(to, content.substr(0, static_cast<size_t>(content.size() * share)));
}

// The casts to uint8_t keep bytes from 0x80 up from being sign-extended where char is signed. The
// bytes 00 10 C8 give 4296. The caller makes sure that three bytes are there.
uint32_t BigEndian24(const std::string& bytes, size_t at) {
  return (uint32_t(static_cast<uint8_t>(bytes[at])) << 16) |
         (uint32_t(static_cast<uint8_t>(bytes[at + 1])) << 8) | static_cast<uint8_t>(bytes[at + 2]);
}

// A recording whose biggest video frame got 4096 zero bytes in its middle, every tag header intact:
// what a bad sector or a hole left by an interrupted copy looks like.
bool CopyWithZeroedFrame(const std::string& from, const std::string& to) {
  std::string bytes = ReadTextFile(from);
  size_t biggest = 0;
  uint32_t biggestSize = 0;
  // An FLV file has a 9-byte header and a 4-byte size field before its first tag, hence 13. Each
  // tag is an 11-byte header, its data and a 4-byte size, so 100 bytes of data lead from offset 13
  // to 128.
  for (size_t tag = 13; tag + 11 <= bytes.size(); tag += 11 + BigEndian24(bytes, tag + 1) + 4) {
    if (bytes[tag] == 9 && BigEndian24(bytes, tag + 1) > biggestSize) {
      biggest = tag;
      biggestSize = BigEndian24(bytes, tag + 1);
    }
  }
  // Leaves at least 100 untouched bytes on each side of the hole; it also refuses a file without a
  // video tag, where biggestSize is still 0.
  if (biggestSize < 4096 + 200) return false;
  // Replaces as many bytes as it inserts, so no later tag moves. In a frame of 5000 bytes the hole
  // starts 452 bytes into the data and leaves 452 after it.
  bytes.replace(biggest + 11 + (biggestSize - 4096) / 2, 4096, 4096, '\0');
  return WriteTextFile(to, bytes);
}

// Waits until control id of the window shows wanted; the text it last showed.
std::string ControlTextWhen(HWND window, int id, const std::string& wanted,
                            DWORD timeoutMs = 10000) {
  return ReadUntil([&] { return WindowTextOf(GetDlgItem(window, id)); }, wanted, timeoutMs);
}

TEST(EndToEnd, NorvaneWithTheRealCheckerMovesOnlyTheDamagedFiles) {
  TempFolder folder;
  std::string app = folder / "app";
  std::string tree = folder / "録画 tree";
  ASSERT_TRUE(MakeFolders(app));
  ASSERT_TRUE(
      CopyFileA(WindowsPathOf(NORVANE_EXE).c_str(), (app + "\\Norvane.exe").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(WindowsPathOf(TARVIC_EXE).c_str(), (app + "\\Tarvic.exe").c_str(), FALSE));
  MakeFolders(TrashFilesFolder());
  // The bin is later compared as a whole list, so anything left in it from before would fail the
  // test.
  EmptyTrash();

  // In Shift-JIS this folder name ends in the byte 0x5C, the code of a backslash, so the run also
  // covers paths that must not be split there.
  ASSERT_TRUE(MakeFolders(tree + "\\ソ"));
  ASSERT_TRUE(MakeFolders(tree + "\\audio"));
  const std::vector<std::pair<std::string, std::string>> sound = {
      {Fixture("h264_aac.flv"), tree + "\\clip 01.flv"},
      {Fixture("flv1_mp3.flv"), tree + "\\ソ\\old.flv"},
      {Fixture("audio_only.flv"), tree + "\\audio\\radio.FLV"},
      {Fixture("high_rate.flv"), tree + "\\clip 02 hd.flv"},
  };
  for (const auto& [from, to] : sound) ASSERT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE));
  ASSERT_TRUE(CopyCut(Fixture("h264_aac.flv"), tree + "\\cut off.flv", 0.6));
  ASSERT_TRUE(CopyCut(Fixture("video_only.flv"), tree + "\\ソ\\cut -d 60.flv", 0.5));
  ASSERT_TRUE(WriteTextFile(tree + "\\audio\\not a video.flv", "not a video\n"));
  ASSERT_TRUE(CopyWithZeroedFrame(Fixture("high_rate.flv"), tree + "\\zeroed frame.flv"));

  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  std::string exe = app + "\\Norvane.exe";
  // The quotes are needed because the tree's name contains a space.
  std::string line = "\"" + exe + "\" \"" + tree + "\"";
  // CreateProcessA takes a writable command line, hence &line[0] and not c_str().
  ASSERT_TRUE(CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process));
  HWND window = FindProcessWindow(process.dwProcessId, "Norvane", nullptr, 20000);
  ASSERT_NE(nullptr, window);
  // Listed as soon as it exists; shown only once WM_CREATE has filled it.
  ASSERT_TRUE(ReadUntil([&] { return IsWindowVisible(window) != FALSE; }, true, 20000));
  HWND statusBar = FindWindowExA(window, nullptr, "msctls_statusbar32", nullptr);
  ASSERT_NE(nullptr, statusBar);
  EXPECT_EQ(tree, ControlTextWhen(window, IDC_FOLDER_COMBO, tree));

  // Posted, not sent, so the test does not block while the program handles the command.
  PostMessageA(window, WM_COMMAND, IDC_START, 0);
  // Four sound copies and four damaged files make the 8 targets.
  const std::string summary = "カウント=8 対象=8 削除=4 失敗=0";
  EXPECT_EQ(summary, ReadUntil([&] { return WindowTextOf(statusBar); }, summary, 60000));
  EXPECT_EQ("対象=8", ControlTextWhen(window, IDC_TARGET_RESULT, "対象=8"));
  EXPECT_EQ("削除=4", ControlTextWhen(window, IDC_DELETE_RESULT, "削除=4"));
  EXPECT_EQ("", WindowTextOf(GetDlgItem(window, IDC_MARGIN_RESULT)));

  const std::vector<std::string> trashed = {"cut -d 60.flv", "cut off.flv", "not a video.flv",
                                            "zeroed frame.flv"};
  EXPECT_EQ(trashed, ReadUntil(TrashedNames, trashed));
  for (const auto& [from, to] : sound) EXPECT_EQ(ReadTextFile(from), ReadTextFile(to)) << to;
  // The folders stay even though a file was moved out of each.
  const std::vector<std::string> left = {"audio", "clip 01.flv", "clip 02 hd.flv", "ソ"};
  EXPECT_EQ(left, ReadUntil([&] { return ListFolder(tree); }, left));

  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 20000));
  // Starts at 1 so that a failed query cannot pass for a clean exit.
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  EXPECT_EQ(0u, exitCode);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
}

}  // namespace
