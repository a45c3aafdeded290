// As a user would: Norvane.exe with the real checker beside it, a folder on its
// command line, Start pressed, and the results read back from the window and the recycle bin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/win_test_support.h"
#include "ui/control_ids.h"

namespace {

std::string Fixture(const char* name) { return WindowsPathOf(std::string(TARVIC_TESTDATA) + "/" + name); }

bool CopyCut(const std::string& from, const std::string& to, double share) {
  std::string content = ReadTextFile(from);
  return !content.empty() && WriteTextFile(to, content.substr(0, static_cast<size_t>(content.size() * share)));
}

// Waits until control id of the window shows wanted; the text it last showed.
std::string ControlTextWhen(HWND window, int id, const std::string& wanted, DWORD timeoutMs = 10000) {
  return ReadUntil([&] { return WindowTextOf(GetDlgItem(window, id)); }, wanted, timeoutMs);
}

TEST(EndToEnd, NorvaneWithTheRealCheckerMovesOnlyTheDamagedFiles) {
  TempFolder folder;
  std::string app = folder / "app";
  std::string tree = folder / "録画 tree";
  ASSERT_TRUE(MakeFolders(app));
  ASSERT_TRUE(CopyFileA(WindowsPathOf(NORVANE_EXE).c_str(), (app + "\\Norvane.exe").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(WindowsPathOf(TARVIC_EXE).c_str(), (app + "\\Tarvic.exe").c_str(), FALSE));
  MakeFolders(TrashFilesFolder());
  EmptyTrash();

  ASSERT_TRUE(MakeFolders(tree + "\\ソ"));
  ASSERT_TRUE(MakeFolders(tree + "\\audio"));
  const std::vector<std::pair<std::string, std::string>> sound = {
      {Fixture("h264_aac.flv"), tree + "\\clip 01.flv"},
      {Fixture("flv1_mp3.flv"), tree + "\\ソ\\old.flv"},
      {Fixture("audio_only.flv"), tree + "\\audio\\radio.FLV"},
  };
  for (const auto& [from, to] : sound) ASSERT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE));
  ASSERT_TRUE(CopyCut(Fixture("h264_aac.flv"), tree + "\\cut off.flv", 0.6));
  ASSERT_TRUE(CopyCut(Fixture("video_only.flv"), tree + "\\ソ\\cut -d 60.flv", 0.5));
  ASSERT_TRUE(WriteTextFile(tree + "\\audio\\not a video.flv", "not a video\n"));

  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  std::string exe = app + "\\Norvane.exe";
  std::string line = "\"" + exe + "\" \"" + tree + "\"";
  ASSERT_TRUE(CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process));
  HWND window = FindProcessWindow(process.dwProcessId, "Norvane", nullptr, 20000);
  ASSERT_NE(nullptr, window);
  // Listed as soon as it exists; shown only once WM_CREATE has filled it.
  ASSERT_TRUE(ReadUntil([&] { return IsWindowVisible(window) != FALSE; }, true, 20000));
  HWND statusBar = FindWindowExA(window, nullptr, "msctls_statusbar32", nullptr);
  ASSERT_NE(nullptr, statusBar);
  EXPECT_EQ(tree, ControlTextWhen(window, IDC_FOLDER_COMBO, tree));

  PostMessageA(window, WM_COMMAND, IDC_START, 0);
  const std::string summary = "カウント=6 対象=6 削除=3 失敗=0";
  EXPECT_EQ(summary, ReadUntil([&] { return WindowTextOf(statusBar); }, summary, 60000));
  EXPECT_EQ("対象=6", ControlTextWhen(window, IDC_TARGET_RESULT, "対象=6"));
  EXPECT_EQ("削除=3", ControlTextWhen(window, IDC_DELETE_RESULT, "削除=3"));
  EXPECT_EQ("", WindowTextOf(GetDlgItem(window, IDC_MARGIN_RESULT)));

  const std::vector<std::string> trashed = {"cut -d 60.flv", "cut off.flv", "not a video.flv"};
  EXPECT_EQ(trashed, ReadUntil(TrashedNames, trashed));
  for (const auto& [from, to] : sound) EXPECT_EQ(ReadTextFile(from), ReadTextFile(to)) << to;
  const std::vector<std::string> left = {"audio", "clip 01.flv", "ソ"};
  EXPECT_EQ(left, ReadUntil([&] { return ListFolder(tree); }, left));

  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 20000));
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  EXPECT_EQ(0u, exitCode);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
}

}  // namespace
