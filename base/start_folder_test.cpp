// Which part of the arguments is the start folder, and which names are refused.
#include "base/start_folder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct ChoiceCase {
  std::vector<std::wstring> arguments;  // after the program itself
  const wchar_t* folder;
  int number;
};

TEST(ChooseStartFolder, TakesFolderAndNumber) {
  const std::set<std::wstring> folders = {L"D:\\rec\\a,b", L"x,y", L"D:\\a,b"};
  auto isFolder = [&](const std::wstring& path) { return folders.count(path) != 0; };
  const ChoiceCase cases[] = {
      {{}, L"", 1},
      {{L"D:\\videos"}, L"D:\\videos", 1},
      {{L"D:\\videos,1"}, L"D:\\videos", 1},
      {{L"D:\\videos,0"}, L"D:\\videos", 0},
      {{L"D:\\a,b\\videos"}, L"D:\\a", 0},  // no such folder: the comma rule, the rest no number
      {{L"D:\\a,b", L"1"}, L"D:\\a,b", 1},  // two arguments keep the comma
      {{L"D:\\videos", L"0"}, L"D:\\videos", 0},
      {{L"D:\\videos", L" -7x"}, L"D:\\videos", -7},
      {{L"D:\\videos", L"2", L"ignored"}, L"D:\\videos", 2},
      {{L"D:\\videos,"}, L"D:\\videos", 0},
      {{L",5"}, L"", 5},
      {{L"C:\\\u30bd"}, L"C:\\\u30bd", 1},  // ソ, whose second Shift-JIS byte is 0x5C
      // An existing folder whose own name holds a comma is taken whole.
      {{L"D:\\rec\\a,b"}, L"D:\\rec\\a,b", 1},
      {{L"x,y"}, L"x,y", 1},
      {{L"x,y,2"}, L"x", 0},  // not a folder as a whole: the first comma, as ever
      {{L"D:\\a\u00a5b,1"}, L"D:\\a\u00a5b", 1},  // the refusal comes later
      // Pellam.exe and Orsett.exe read the same: 2 takes the subfolders in, a word leaves them out.
      {{L"C:\\v", L"2"}, L"C:\\v", 2},
      {{L"C:\\v", L"yes"}, L"C:\\v", 0},
      {{L"C:\\v", L"1", L"0"}, L"C:\\v", 1},
  };
  for (const ChoiceCase& c : cases) {
    StartFolderChoice choice = ChooseStartFolder(c.arguments, isFolder);
    std::wstring shown = c.arguments.empty() ? L"(none)" : c.arguments[0];
    EXPECT_EQ(std::wstring(c.folder), choice.folder) << std::string(shown.begin(), shown.end());
    EXPECT_EQ(c.number, choice.number) << std::string(shown.begin(), shown.end());
  }
}

// Orsett.exe --list: every name counts as a folder, so a comma never splits it.
TEST(ChooseStartFolder, TakesAScriptsFolderWhole) {
  auto always = [](const std::wstring&) { return true; };
  StartFolderChoice one = ChooseStartFolder({L"D:\\a,0"}, always);
  EXPECT_EQ(one.folder, L"D:\\a,0");
  EXPECT_EQ(one.number, 1);
  StartFolderChoice two = ChooseStartFolder({L"D:\\a,b", L"0"}, always);
  EXPECT_EQ(two.folder, L"D:\\a,b");
  EXPECT_EQ(two.number, 0);
}

TEST(ChooseStartFolder, AsksAboutTheWholeArgumentOnlyWhenItHasAComma) {
  std::vector<std::wstring> asked;
  auto isFolder = [&](const std::wstring& path) {
    asked.push_back(path);
    return false;
  };
  ChooseStartFolder({L"D:\\videos"}, isFolder);
  ChooseStartFolder({L"D:\\a,b", L"1"}, isFolder);
  EXPECT_TRUE(asked.empty());
  ChooseStartFolder({L"D:\\a,b"}, isFolder);
  EXPECT_EQ(std::vector<std::wstring>({L"D:\\a,b"}), asked);
}

struct RefusalCase {
  const wchar_t* path;
  FolderRefusal refusal;
};

TEST(RefusalOfNames, RefusesANameEndingInASpaceOrADot) {
  const RefusalCase cases[] = {
      {L"D:\\rec", FolderRefusal::None},
      {L"D:\\rec.", FolderRefusal::EndsInSpaceOrDot},
      {L"D:\\rec ", FolderRefusal::EndsInSpaceOrDot},
      {L"D:\\rec.\\", FolderRefusal::EndsInSpaceOrDot},
      {L"D:\\rec. \\inner", FolderRefusal::EndsInSpaceOrDot},
      {L"D:/rec./inner", FolderRefusal::EndsInSpaceOrDot},
      {L"rec.", FolderRefusal::EndsInSpaceOrDot},
      {L" ", FolderRefusal::EndsInSpaceOrDot},
      {L"D:\\my rec\\a.b", FolderRefusal::None},
      {L"D:\\rec\\", FolderRefusal::None},
      {L"D:\\", FolderRefusal::None},
      {L"..\\rec", FolderRefusal::None},  // "." and ".." only step
      {L".\\rec\\..", FolderRefusal::None},
      {L"\\\\server\\share", FolderRefusal::None},
      {L"D:\\video\\*.*", FolderRefusal::None},
      {L"D:\\a\u00a5b", FolderRefusal::None},  // the code-page test is the platform's
      {L"", FolderRefusal::None},
  };
  for (const RefusalCase& c : cases) {
    std::wstring path = c.path;
    EXPECT_EQ(c.refusal, RefusalOfNames(path)) << std::string(path.begin(), path.end());
  }
}

TEST(FolderRefusalText, SaysWhyForEveryRefusal) {
  EXPECT_STREQ("", FolderRefusalText(FolderRefusal::None));
  for (FolderRefusal refusal :
       {FolderRefusal::NoExactName, FolderRefusal::EndsInSpaceOrDot, FolderRefusal::TooLong}) {
    EXPECT_NE(std::string(), FolderRefusalText(refusal));
  }
  EXPECT_NE(std::string(FolderRefusalText(FolderRefusal::NoExactName)),
            FolderRefusalText(FolderRefusal::EndsInSpaceOrDot));
}

}  // namespace
