// The split of the program's arguments into the start folder and its number.
#include "base/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitCase {
  std::vector<std::string> arguments;  // after the program itself
  const char* folder;
  int includeSubfolders;
};

StartArguments Split(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv = {"Norvane.exe"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  StartArguments out;
  SplitStartArguments(static_cast<int>(argv.size()), argv.data(), out);
  return out;
}

TEST(SplitStartArguments, TakesFolderAndNumber) {
  const std::string tooLong(260, 'a');
  const std::string longest = "C:\\" + std::string(256, 'b');  // 259 bytes
  const SplitCase cases[] = {
      {{}, "", 1},
      {{"D:\\videos"}, "D:\\videos", 1},
      {{"D:\\videos,1"}, "D:\\videos", 1},
      {{"D:\\videos,0"}, "D:\\videos", 0},
      {{"D:\\a,b\\videos"}, "D:\\a", 0},  // the rest is no number
      {{"D:\\a,b", "1"}, "D:\\a,b", 1},   // two arguments keep the comma
      {{"D:\\videos", "0"}, "D:\\videos", 0},
      {{"D:\\videos", " -7x"}, "D:\\videos", -7},
      {{"D:\\videos", "2", "ignored"}, "D:\\videos", 2},
      {{"D:\\videos,"}, "D:\\videos", 0},
      {{",5"}, "", 5},
      {{"C:\\ソ"}, "C:\\ソ", 1},  // ends in the trail byte 0x5C
      {{longest}, longest.c_str(), 1},
      {{tooLong}, "", 1},
      {{tooLong + ",3"}, "", 3},
      {{tooLong, "4"}, "", 4},
  };
  for (const SplitCase& c : cases) {
    StartArguments out = Split(c.arguments);
    std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
    EXPECT_STREQ(c.folder, out.folder) << shown;
    EXPECT_EQ(c.includeSubfolders, out.includeSubfolders) << shown;
  }
}

}  // namespace
