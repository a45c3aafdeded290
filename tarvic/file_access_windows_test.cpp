// The Windows file layer under Wine: wide names, folders, missing files and files open for writing.
#include "file_access_windows.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "flv/flv_checker.h"
#include "flv/flv_test_writer.h"

namespace {

// These tests run the table from WindowsFileAccess on files in one folder below the temp path,
// named by process id, so every call of ScratchFolder in a run gives the same folder. WriteWide
// creates a file, and OpenAndCheck sends its path through UTF-8, opens it, judges it with CheckFlv
// and closes it. Nothing is deleted afterwards, so the helpers and tests accept folders that
// already exist and overwrite files.
std::wstring ScratchFolder() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder =
      std::wstring(temp) + L"tarvic-test-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// The handle is closed before returning, since an open writer would turn the next check into a
// sharing violation. A failed or short write shows up as a count that differs from the size.
bool WriteWide(const std::wstring& path, const Bytes& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return written == bytes.size();
}

// The return value is the open's own code, and verdict is written only when that is 0. After a
// failed open there is nothing to close.
int OpenAndCheck(const std::wstring& path, int* verdict) {
  FileAccess access = WindowsFileAccess();
  ByteSource source;
  std::string message;
  int code = access.open(access.context, Utf8FromWide(path), &source, &message);
  if (code != 0) return code;
  *verdict = CheckFlv(source, CheckOptions()).exitCode;
  access.close(access.context, &source);
  return 0;
}

Bytes SoundFile() {
  SyntheticPlan plan;
  plan.duration = 2;
  plan.audioFrames = 90;
  plan.videoFrames = 50;
  return BuildSyntheticFlv(plan);
}

TEST(FileAccessWindows, OpensNamesOfAnyScript) {
  // The last two escapes are a surrogate pair for the single character U+1F3A5, so the conversion
  // to UTF-8 and back has to treat them as one. The spaces also end the hex escapes before them.
  std::wstring folder = ScratchFolder() + L"\\\x30BD \x8868 \xD83C\xDFA5";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  std::wstring path = folder + L"\\clip \x00E9\x30BD.flv";
  ASSERT_TRUE(WriteWide(path, SoundFile()));
  int verdict = -99;
  ASSERT_EQ(OpenAndCheck(path, &verdict), 0);
  EXPECT_EQ(verdict, kExitSound);
}

TEST(FileAccessWindows, ReadsAFixtureByItsZPath) {
  std::string path = NativePath(std::string(TARVIC_TESTDATA_DIR) + "/h264_aac.flv");
  int verdict = -99;
  ASSERT_EQ(OpenAndCheck(WideFromUtf8(path), &verdict), 0) << path;
  EXPECT_EQ(verdict, kExitSound);
}

TEST(FileAccessWindows, MissingAndFoldersAreUnjudged) {
  int verdict;
  std::wstring folder = ScratchFolder();
  // The missing file fails in CreateFileW, while the folder below is refused earlier by its
  // directory attribute.
  EXPECT_EQ(OpenAndCheck(folder + L"\\none.flv", &verdict), kExitUnjudged);
  EXPECT_EQ(OpenAndCheck(folder, &verdict), kExitUnjudged);
}

TEST(FileAccessWindows, AFileOpenForWritingIsInUse) {
  std::wstring path = ScratchFolder() + L"\\recording.flv";
  ASSERT_TRUE(WriteWide(path, SoundFile()));
  // This handle shares both reading and writing, so the violation arises only because the
  // checker's open does not share writing.
  HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  int verdict;
  EXPECT_EQ(OpenAndCheck(path, &verdict), kExitInUse);
  CloseHandle(writer);
  EXPECT_EQ(OpenAndCheck(path, &verdict), 0);
}

// Past MAX_PATH the path goes in its \\?\ form; written with / it must still open.
TEST(FileAccessWindows, LongPathsWithForwardSlashesOpen) {
  std::wstring folder = ScratchFolder();
  // The test's own Windows calls need the prefix to create folders this deep; slashed names the
  // same place without it.
  std::wstring longName = L"\\\\?\\" + folder;
  std::wstring slashed = folder;
  for (int i = 0; i < 6; i++) {
    // Each part has 9 + 40 = 49 characters, 50 with its separator, so six levels add 300 and pass
    // MAX_PATH (260) whatever the temp folder's length.
    std::wstring part = L"folder " + std::to_wstring(i) + L" " + std::wstring(40, L'x');
    longName += L"\\" + part;
    slashed += L"/" + part;
    ASSERT_TRUE(CreateDirectoryW(longName.c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
  }
  ASSERT_TRUE(WriteWide(longName + L"\\clip.flv", SoundFile()));
  slashed += L"/clip.flv";
  ASSERT_GT(slashed.size(), size_t(MAX_PATH));
  int verdict = -99;
  ASSERT_EQ(OpenAndCheck(slashed, &verdict), 0);
  EXPECT_EQ(verdict, kExitSound);
}

TEST(FileAccessWindows, OnlyLinksAndJunctionsAreLinkReparsePoints) {
  // The two tags written as numbers lack the name-surrogate bit 0x20000000, which the symlink and
  // mount point tags carry.
  const struct {
    DWORD attributes;
    DWORD tag;
    bool link;
  } cases[] = {
      {FILE_ATTRIBUTE_NORMAL, 0, false},
      {FILE_ATTRIBUTE_DIRECTORY, IO_REPARSE_TAG_MOUNT_POINT, false},  // no reparse point at all
      {FILE_ATTRIBUTE_REPARSE_POINT, 0, true},  // how Wine shows a Linux link to a folder
      {FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_SYMLINK, true},
      {FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, IO_REPARSE_TAG_MOUNT_POINT, true},
      {FILE_ATTRIBUTE_REPARSE_POINT, 0x9000601A, false},  // a cloud-synced file
      {FILE_ATTRIBUTE_REPARSE_POINT, 0x80000013, false},  // a deduplicated file
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.link, IsLinkReparsePoint(c.attributes, c.tag)) << std::hex << c.tag;
}

}  // namespace
