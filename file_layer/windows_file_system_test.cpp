// The Windows file layer under Wine: offsets, identities of two names, folders refused, outputs
// that never replace. Opening a file to check is tested with the checker (tarvic/check_open_*).
#include "file_layer/windows_file_system.h"

#include <gtest/gtest.h>

#include "base/code_page_windows.h"

namespace {

// Runs the file layer against real files in the temporary directory, with each test working in a
// folder of its own named after the test and the process id. Input files are written with plain
// Win32 calls, so what the layer under test reads was not made by it. Paths are built as wide
// strings and turned into UTF-8 at the layer's edge, and contents come back through an opened
// file's offset reads. A folder that already exists is simply used again.
std::wstring ScratchFolder(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder =
      std::wstring(temp) + L"file-layer-" + name + L"-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// Shares the file with nobody while writing and closes it before returning, so the handle can't
// stand in the way of the open under test. CREATE_ALWAYS empties a file left under the same name.
bool WriteWide(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return written == bytes.size();
}

std::string ReadAt(const OpenedFile& file, uint64_t offset, size_t size) {
  std::string bytes(size, '\0');
  // The string is made full size first and then cut to the count that arrived. A failed read gives
  // an empty string, just as a read at the end does.
  int64_t got = file.ReadAt(offset, reinterpret_cast<uint8_t*>(&bytes[0]), size);
  bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
  return bytes;
}

TEST(WindowsFileSystem, ReadsAtOffsetsAndTellsTheIdentityOfEachName) {
  std::wstring folder = ScratchFolder(L"identity");
  std::string bytes(10000, 'x');
  bytes[9999] = 'y';
  ASSERT_TRUE(WriteWide(folder + L"\\a \x30BD", bytes));
  ASSERT_TRUE(WriteWide(folder + L"\\c", "other"));
  // Not every file system can make hard links, so a failure here only leaves out the identity
  // check at the end.
  bool linked =
      CreateHardLinkW((folder + L"\\b").c_str(), (folder + L"\\a \x30BD").c_str(), nullptr);
  WindowsFileSystem files(true);
  OpenRules listed;
  listed.origin = NameOrigin::kListed;
  listed.pattern = ReadPattern::kProbe;
  OpenError error;
  std::unique_ptr<OpenedFile> a = files.Open(Utf8FromWide(folder + L"\\a \x30BD"), listed, &error);
  // This name is joined with a forward slash and opened under the default rules, where the other
  // was joined with a backslash and opened as a listed name.
  std::unique_ptr<OpenedFile> c = files.Open(Utf8FromWide(folder + L"/c"), OpenRules(), &error);
  ASSERT_TRUE(a && c) << error.message;
  // Ten bytes are asked for at 9998 of 10000, so only the last two come back.
  EXPECT_EQ(ReadAt(*a, 9998, 10), "xy");
  EXPECT_EQ(a->OpenedSize(), 10000u);
  FileDescription one, third;
  ASSERT_TRUE(a->Describe(&one) && c->Describe(&third));
  EXPECT_EQ(one.size, 10000u);
  EXPECT_EQ(one.identity.volume, third.identity.volume);
  EXPECT_NE(one.identity.index, third.identity.index);
  EXPECT_EQ(one.attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  if (linked) {
    std::unique_ptr<OpenedFile> b = files.Open(Utf8FromWide(folder + L"\\b"), listed, &error);
    ASSERT_NE(b, nullptr) << error.message;
    FileDescription other;
    ASSERT_TRUE(b->Describe(&other));
    // Two names of one file must give the same identity, or one file would count as two.
    EXPECT_EQ(one.identity, other.identity);
  }
}

TEST(WindowsFileSystem, AFolderIsNoFile) {
  std::wstring folder = ScratchFolder(L"folder");
  WindowsFileSystem files;
  OpenError error;
  EXPECT_EQ(files.Open(Utf8FromWide(folder), OpenRules(), &error), nullptr);
  EXPECT_EQ(error.message, "a folder, not a file");
  OpenRules listed;
  listed.origin = NameOrigin::kListed;
  EXPECT_EQ(files.Open(Utf8FromWide(folder), listed, &error), nullptr);
  EXPECT_EQ(error.failure, OpenFailure::kUnreadable);
  EXPECT_TRUE(files.IsFolder(Utf8FromWide(folder)));
}

TEST(WindowsFileSystem, OutputsAreNewAndNeverReplaceAFile) {
  std::string folder = Utf8FromWide(ScratchFolder(L"outputs"));
  WindowsFileSystem files;
  ASSERT_TRUE(WriteWide(WideFromUtf8(folder + "\\taken"), "old"));
  CreateError error;
  EXPECT_EQ(files.Create(folder + "\\taken", &error), nullptr);
  EXPECT_FALSE(error.nameTooLong);
  // A single name of 300 characters is past the usual limit of 255 for one path component, which
  // the long path form does not lift.
  EXPECT_EQ(files.Create(folder + "\\" + std::string(300, 'n'), &error), nullptr);
  EXPECT_TRUE(error.nameTooLong);
  EXPECT_FALSE(files.Exists(folder + "\\" + std::string(300, 'n')));
  std::unique_ptr<NewFile> made = files.Create(folder + "/part", &error);
  ASSERT_NE(made, nullptr) << error.message;
  const uint8_t bytes[] = {'n', 'e', 'w'};
  ASSERT_TRUE(made->Write(bytes, sizeof bytes));
  // The output is finished before it is renamed, though its object lives on until the test ends.
  ASSERT_TRUE(made->Finish());
  std::string message;
  // The refused rename must leave both files as they were: "taken" still reads "old", and "part"
  // is still there for the next rename.
  EXPECT_FALSE(files.RenameWithoutReplacing(folder + "\\part", folder + "\\taken", &message));
  OpenError openError;
  std::unique_ptr<OpenedFile> taken = files.Open(folder + "\\taken", OpenRules(), &openError);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(ReadAt(*taken, 0, 10), "old");
  ASSERT_TRUE(files.RenameWithoutReplacing(folder + "\\part", folder + "\\final", &message));
  EXPECT_FALSE(files.Exists(folder + "\\part"));
  uint64_t free = 0;
  EXPECT_TRUE(files.FreeSpace(folder, &free));
  EXPECT_TRUE(files.Remove(folder + "\\final"));
  EXPECT_FALSE(files.Exists(folder + "\\final"));
}

}  // namespace
