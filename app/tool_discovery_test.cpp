// Finding the checker beside the program: real files, folders and shortcuts under Wine.
#include "app/tool_discovery.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "testing/win_test_support.h"

namespace {

// Builds real files, folders and shell shortcuts in a temporary folder and checks which path
// LocateTool settles on. MakeShortcut writes the links through the same COM shell link object that
// ResolveShortcut reads them with, so COM must be initialised first. In the fixture, Locate runs
// the search for candidate, returns the path and leaves the result flag in found, so found is read
// only after Locate.
bool MakeShortcut(const std::string& linkPath, const std::string& target) {
  IShellLinkA* link = nullptr;
  if (CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                       reinterpret_cast<void**>(&link)) != S_OK) {
    return false;
  }
  IPersistFile* file = nullptr;
  bool saved = false;
  if (link->SetPath(target.c_str()) == S_OK &&
      link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)) == S_OK) {
    WCHAR wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, wide, MAX_PATH);
    saved = file->Save(wide, TRUE) == S_OK;
    file->Release();
  }
  link->Release();
  return saved;
}

class LocateToolTest : public ::testing::Test {
 protected:
  // Once for the whole suite: both MakeShortcut and the code under test create COM objects.
  static void SetUpTestSuite() { CoInitialize(nullptr); }
  static void TearDownTestSuite() { CoUninitialize(); }

  std::string Locate() {
    // Filled beforehand, so that an expected "" proves that a failed search clears the buffer.
    char out[MAX_PATH] = "stale";
    found = LocateTool(candidate.c_str(), out);
    return out;
  }

  TempFolder folder;
  std::string candidate = folder / "Tarvic.exe";
  std::string elsewhere = folder / "tools";
  bool found = false;
};

TEST_F(LocateToolTest, TakesTheFileItself) {
  ASSERT_TRUE(WriteTextFile(candidate, "program"));
  EXPECT_EQ(candidate, Locate());
  EXPECT_TRUE(found);
}

TEST_F(LocateToolTest, NothingThereIsMissing) {
  EXPECT_EQ("", Locate());
  EXPECT_FALSE(found);
}

TEST_F(LocateToolTest, AFolderOfThatNameIsMissing) {
  ASSERT_TRUE(CreateDirectoryA(candidate.c_str(), nullptr));
  EXPECT_EQ("", Locate());
  EXPECT_FALSE(found);
}

TEST_F(LocateToolTest, FollowsAShortcutBesideAFolderOfThatName) {
  ASSERT_TRUE(CreateDirectoryA(candidate.c_str(), nullptr));
  ASSERT_TRUE(MakeFolders(elsewhere));
  // The second byte of ソ in Shift-JIS is 0x5C, the same as a backslash, so the name shows that no
  // step splits the path there.
  std::string target = elsewhere + "\\Tarvic ソ.exe";
  ASSERT_TRUE(WriteTextFile(target, "program"));
  ASSERT_TRUE(MakeShortcut(candidate + ".lnk", target));
  EXPECT_EQ(target, Locate());
  EXPECT_TRUE(found);
}

TEST_F(LocateToolTest, RefusesAShortcutToAFolderOrToNothing) {
  ASSERT_TRUE(MakeFolders(elsewhere));
  ASSERT_TRUE(MakeShortcut(candidate + ".lnk", elsewhere));
  EXPECT_EQ("", Locate());
  EXPECT_FALSE(found);

  std::string gone = elsewhere + "\\gone.exe";
  // The target exists while the shortcut is made and is deleted afterwards, which leaves a valid
  // link that leads to nothing.
  ASSERT_TRUE(WriteTextFile(gone, "program"));
  ASSERT_TRUE(MakeShortcut(candidate + ".lnk", gone));
  ASSERT_TRUE(DeleteFileA(gone.c_str()));
  EXPECT_EQ("", Locate());
  EXPECT_FALSE(found);
}

// One level only: a chain of shortcuts, or one that names itself, leads to no program.
TEST_F(LocateToolTest, AShortcutToAShortcutOrToItselfIsMissing) {
  std::string program = elsewhere + "\\real.exe", next = elsewhere + "\\next.lnk";
  ASSERT_TRUE(MakeFolders(elsewhere));
  ASSERT_TRUE(WriteTextFile(program, "program"));
  ASSERT_TRUE(MakeShortcut(next, program));
  // The chain ends at an existing program, so only the one-level rule can make this search fail.
  ASSERT_TRUE(MakeShortcut(candidate + ".lnk", next));
  EXPECT_EQ("", Locate());
  EXPECT_FALSE(found);

  ASSERT_TRUE(DeleteFileA((candidate + ".lnk").c_str()));
  // A file has to stand at this path first, so that the shortcut's target exists when the link is
  // made; saving then replaces it.
  ASSERT_TRUE(WriteTextFile(candidate + ".lnk", "placeholder"));
  ASSERT_TRUE(MakeShortcut(candidate + ".lnk", candidate + ".lnk"));
  EXPECT_EQ("", Locate());
  EXPECT_FALSE(found);

  ASSERT_TRUE(MakeShortcut(candidate + ".lnk", program));
  EXPECT_EQ(program, Locate()) << "the same shortcut to the program itself is taken";
  EXPECT_TRUE(found);
}

TEST_F(LocateToolTest, AShortcutThatIsAFolderIsNotRead) {
  // A folder has the shortcut's name here, and IsExistingFile must turn it down before any link is
  // loaded.
  ASSERT_TRUE(MakeFolders(candidate + ".lnk"));
  EXPECT_EQ("", Locate());
  EXPECT_FALSE(found);
}

TEST(ResolveShortcut, FailsOnAFileThatIsNoShortcut) {
  CoInitialize(nullptr);
  TempFolder folder;
  std::string notALink = folder / "plain.lnk";
  ASSERT_TRUE(WriteTextFile(notALink, "not a shortcut"));
  // Filled beforehand to show that target is emptied even when loading fails.
  char target[MAX_PATH] = "stale";
  EXPECT_FALSE(ResolveShortcut(notALink.c_str(), target));
  EXPECT_STREQ("", target);
  CoUninitialize();
}

}  // namespace
