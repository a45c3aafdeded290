// tarvic --version prints the release version, the same one the resources carry.
#include "tarvic_run.h"

#include <gtest/gtest.h>

#include <string>

#include "file_layer/memory_file_system.h"
#include "norvane_version.h"

namespace {

// Runs the command line in-process against an empty in-memory file system and compares the printed
// text with one built from the four version macros. The second test holds the comma and dotted
// macros to those same four numbers.
TEST(TarvicVersion, PrintsTheReleaseVersionAndNeedsNoFile) {
  std::string line = "--version";
  MemoryFileSystem noFiles;
  RunOutput output;
  int exitCode =
      RunTarvic(ParseTarvicArguments(SplitWindowsArguments(line, 0), line), noFiles, &output);
  EXPECT_EQ(0, exitCode);
  EXPECT_EQ("", output.err);
  std::string dotted =
      std::to_string(NORVANE_VERSION_MAJOR) + "." + std::to_string(NORVANE_VERSION_MINOR) + "." +
      std::to_string(NORVANE_VERSION_PATCH) + "." + std::to_string(NORVANE_VERSION_TWEAK);
  EXPECT_EQ("tarvic " + dotted + "\n", output.out);
}

TEST(TarvicVersion, TheResourceFormIsTheSameNumbers) {
  std::string commas =
      std::to_string(NORVANE_VERSION_MAJOR) + "," + std::to_string(NORVANE_VERSION_MINOR) + "," +
      std::to_string(NORVANE_VERSION_PATCH) + "," + std::to_string(NORVANE_VERSION_TWEAK);
  EXPECT_EQ(commas, NORVANE_VERSION_COMMAS);
  std::string dotted = NORVANE_VERSION_DOTTED;
  for (char& c : dotted) c = c == '.' ? ',' : c;
  EXPECT_EQ(commas, dotted);
}

}  // namespace
