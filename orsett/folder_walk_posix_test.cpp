// The Linux side on real folders: the listing's rules, and the program's output and exit codes.
#include "folder_walk_posix.h"
#include "norvane_version.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>

#include "orsett_report.h"

namespace {

class ScratchTree {
 public:
  ScratchTree() {
    char pattern[] = "/tmp/orsett-test-XXXXXX";
    root_ = mkdtemp(pattern);
  }
  ~ScratchTree() { std::system(("rm -rf '" + root_ + "'").c_str()); }
  const std::string& root() const { return root_; }
  std::string operator/(const std::string& relative) const { return root_ + "/" + relative; }
  void Write(const std::string& relative, const std::string& bytes) const {
    std::string path = *this / relative;
    for (size_t slash = path.find('/', root_.size() + 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
      mkdir(path.substr(0, slash).c_str(), 0755);
    }
    std::ofstream(path, std::ios::binary) << bytes;
  }

 private:
  std::string root_;
};

std::string Bytes(size_t size, char seed) {
  std::string bytes(size, seed);
  for (size_t i = 0; i < size; i++) bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
  return bytes;
}

DuplicateReport FindUnder(const std::string& folder, bool recursive) {
  std::vector<ListedFile> files;
  std::vector<UnreadableFile> unreadable;
  EXPECT_TRUE(ListPosixFolder(folder, recursive, files, unreadable));
  return FindDuplicates(files, PosixContentAccess(), FinderControl());
}

using Groups = std::vector<std::vector<std::string>>;

// Names as a Japanese Windows user's files carry them on a Linux disk: Shift-JIS bytes.
// "ソ" and "表" end in 0x5C, the byte of a backslash.
const std::string kKatakanaSo = "\x83\x5c";
const std::string kHyou = "\x95\x5c";

TEST(OrsettOnRealFolders, GroupsAcrossFoldersAndOddNames) {
  ScratchTree tree;
  std::string video = Bytes(20000, 1);
  tree.Write("rec/clip.flv", video);
  tree.Write("rec/" + kKatakanaSo + "/" + kHyou + " copy.flv", video);
  tree.Write("backup/with space.flv", video);
  tree.Write("backup/other.flv", Bytes(20000, 2));
  tree.Write("empty-1", "");
  tree.Write("empty-2", "");
  DuplicateReport report = FindUnder(tree.root(), true);
  EXPECT_EQ(report.groups, (Groups{{tree / "backup/with space.flv", tree / "rec/clip.flv",
                                    tree / ("rec/" + kKatakanaSo + "/" + kHyou + " copy.flv")}}));
  EXPECT_TRUE(report.incompletes.empty());
}

TEST(OrsettOnRealFolders, LinksAndSubfolders) {
  ScratchTree tree;
  std::string video = Bytes(9000, 3);
  tree.Write("top.flv", video);
  tree.Write("sub/deep.flv", video);
  ASSERT_EQ(link((tree / "top.flv").c_str(), (tree / "hard link.flv").c_str()), 0);
  ASSERT_EQ(symlink((tree / "sub").c_str(), (tree / "link to sub").c_str()), 0);
  ASSERT_EQ(symlink((tree / "top.flv").c_str(), (tree / "link to top.flv").c_str()), 0);
  // With subfolders: the two files once each; the hard link is top.flv itself, the links are not
  // followed.
  EXPECT_EQ(FindUnder(tree.root(), true).groups,
            (Groups{{tree / "hard link.flv", tree / "sub/deep.flv"}}));
  // Without: only the folder's own files, and the hard link is no duplicate of its file.
  EXPECT_TRUE(FindUnder(tree.root(), false).groups.empty());
}

TEST(OrsettOnRealFolders, AFileGoneSinceTheListingIsReportedNotFatal) {
  ScratchTree tree;
  tree.Write("a", Bytes(5000, 4));
  tree.Write("b", Bytes(5000, 4));
  tree.Write("gone", Bytes(5000, 4));
  std::vector<ListedFile> files;
  std::vector<UnreadableFile> unreadable;
  ASSERT_TRUE(ListPosixFolder(tree.root(), false, files, unreadable));
  unlink((tree / "gone").c_str());
  DuplicateReport report = FindDuplicates(files, PosixContentAccess(), FinderControl());
  EXPECT_EQ(report.groups, (Groups{{tree / "a", tree / "b"}}));
  ASSERT_EQ(report.unreadable.size(), 1u);
  EXPECT_EQ(report.unreadable[0].path, tree / "gone");
}

struct ProgramRun {
  int exitCode;
  std::string out;
};

ProgramRun RunProgram(const std::string& arguments, const std::string& folder = "/") {
  ProgramRun run{-1, ""};
  std::string command = "cd '" + folder + "' && " + ORSETT_CLI + " " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, count);
  int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(OrsettProgram, PrintsGroupsAndCopiesAsReachedFromItsArguments) {
  ScratchTree tree;
  std::string video = Bytes(70000, 5);
  tree.Write("a/one.flv", video);
  tree.Write("b/one.flv", video);
  tree.Write("b/cut.flv", video.substr(0, 30000));
  tree.Write("b/sub/two", "same");
  tree.Write("a/sub/two", "same");
  ProgramRun recursive = RunProgram("-r '" + tree.root() + "'");
  EXPECT_EQ(recursive.exitCode, 0);
  EXPECT_EQ(recursive.out, tree / "a/one.flv\n" + tree / "b/one.flv\n\n" + tree / "a/sub/two\n" +
                               tree / "b/sub/two\n\n# incomplete copies\n" + tree / "b/cut.flv\t" +
                               tree / "a/one.flv\n");
  // Relative folders give relative paths; without -r only the folders named.
  ProgramRun flat = RunProgram("a b/", tree.root());
  EXPECT_EQ(flat.exitCode, 0);
  EXPECT_EQ(flat.out, "a/one.flv\nb/one.flv\n\n# incomplete copies\nb/cut.flv\ta/one.flv\n");
  ProgramRun json = RunProgram("--json a/sub b/sub", tree.root());
  EXPECT_EQ(json.out,
            "{\"groups\":[[\"a/sub/two\",\"b/sub/two\"]],\"incomplete\":[],\"unreadable\":[]}\n");
}

TEST(OrsettProgram, UsageErrorsExitWithTwo) {
  EXPECT_EQ(RunProgram("").exitCode, 2);
  EXPECT_EQ(RunProgram("--bogus /tmp").exitCode, 2);
  EXPECT_EQ(RunProgram("/nonexistent-orsett-folder").exitCode, 2);
  EXPECT_EQ(RunProgram("--help").exitCode, 0);
}

TEST(OrsettProgram, AnswersVersionAsTheOtherProgramsDo) {
  ProgramRun run = RunProgram("--version");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "orsett " NORVANE_VERSION_DOTTED "\n");
}

// A name holding a line feed is one line of the report, not a second path of its own.
TEST(OrsettProgram, NamesWithControlCharactersStayOneLine) {
  ScratchTree tree;
  tree.Write("a\nb", "same");
  tree.Write("b", "same");
  tree.Write("x", "other");
  tree.Write("x\ty", "other");
  ProgramRun run = RunProgram("'" + tree.root() + "'");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, tree / "a\\nb\n" + tree / "b\n\n" + tree / "x\n" + tree / "x\\ty\n");
}

}  // namespace
