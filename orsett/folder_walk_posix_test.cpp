// The Linux side on real folders: the listing's rules, and the program's output and exit codes.
#include "folder_walk_posix.h"
#include "norvane_version.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>

#include "orsett_report.h"

namespace {

class ScratchTree {
 public:
  ScratchTree() {
    char pattern[] = "/tmp/orsett-test-XXXXXX";
    // mkdtemp writes the unique name over the X's in pattern itself, so it needs a writable array,
    // and root_ copies the result before that array goes.
    root_ = mkdtemp(pattern);
  }
  ~ScratchTree() { std::system(("rm -rf '" + root_ + "'").c_str()); }
  const std::string& root() const { return root_; }
  std::string operator/(const std::string& relative) const { return root_ + "/" + relative; }
  void Write(const std::string& relative, const std::string& bytes) const {
    std::string path = *this / relative;
    // Makes the missing folders from the top down, starting past root's own slash: for rec/x/clip
    // it makes rec, then rec/x. mkdir's failure on a folder already there is passed over.
    for (size_t slash = path.find('/', root_.size() + 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
      mkdir(path.substr(0, slash).c_str(), 0755);
    }
    std::ofstream(path, std::ios::binary) << bytes;
  }

 private:
  std::string root_;
};

// Repeatable bytes: two of the seeds used here differ at every offset. i * 7 alone repeats after
// 256 bytes, and i / 251 breaks that: with seed 1, byte 0 is 1 but byte 256 is 1 + 1792 + 1, which
// is 2 in a char.
std::string Bytes(size_t size, char seed) {
  std::string bytes(size, seed);
  for (size_t i = 0; i < size; i++) bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
  return bytes;
}

DuplicateReport FindUnder(const std::string& folder, bool recursive) {
  FileListing files;
  std::vector<UnreadableFile> unreadable;
  EXPECT_TRUE(ListPosixFolder(folder, recursive, files, unreadable));
  PosixReading reading;
  return FindDuplicates(files, PosixContentAccess(reading), FinderControl());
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
  // Both names lead to one inode, which counts as one file; the group expected below shows it
  // under the name that sorts first, hard link.flv before top.flv.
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
  FileListing files;
  std::vector<UnreadableFile> unreadable;
  ASSERT_TRUE(ListPosixFolder(tree.root(), false, files, unreadable));
  // Removed after the listing but before the scan, so the finder meets the missing file only when
  // it tries to open it.
  unlink((tree / "gone").c_str());
  PosixReading reading;
  DuplicateReport report = FindDuplicates(files, PosixContentAccess(reading), FinderControl());
  EXPECT_EQ(report.groups, (Groups{{tree / "a", tree / "b"}}));
  ASSERT_EQ(report.unreadable.size(), 1u);
  EXPECT_EQ(report.unreadable[0].path, tree / "gone");
}

struct ProgramRun {
  int exitCode;
  std::string out;
  std::string errors;
};

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The program in folder, its standard error in a file (not a terminal); prefix runs it (as
// another user, for example).
ProgramRun RunProgram(const std::string& arguments, const std::string& folder = "/",
                      const std::string& prefix = "") {
  // -1 is no exit status a program can give, so a pipe that could not be opened or a run ended by
  // a signal fails every comparison the tests make.
  ProgramRun run{-1, "", ""};
  char errors[] = "/tmp/orsett-errors-XXXXXX";
  int errorsFile = mkstemp(errors);
  if (errorsFile < 0) return run;
  close(errorsFile);
  // arguments go in unquoted and the shell splits them, so callers quote the paths that need it.
  // The shell opens the errors file before prefix changes the user, so a program run as nobody can
  // still write to it.
  std::string command =
      "cd '" + folder + "' && " + prefix + ORSETT_CLI + " " + arguments + " 2>'" + errors + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe != nullptr) {
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, count);
    // The output is read to its end first: pclose waits for the program, which could otherwise
    // block on a full pipe. It returns a wait status, from which WEXITSTATUS means something only
    // after a normal exit.
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  run.errors = ReadWhole(errors);
  unlink(errors);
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
  // The / binds before the +, so the line feed or tab after a name goes in with the relative path.
  // cut.flv is the first 30000 bytes of the 70000, hence its line: the cut file, a tab, then a
  // complete one.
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

TEST(OrsettProgram, UsageErrorsExitWithTwoAndSayWhatIsWrong) {
  ScratchTree tree;
  tree.Write("file", "x");
  const struct {
    std::string arguments;
    int exitCode;
    std::string errorsStart;
  } cases[] = {
      {"", 2, "orsett: no folder given\nTry 'orsett --help'.\n"},
      {"--bogus /tmp", 2, "orsett: unknown option --bogus\nTry 'orsett --help'.\n"},
      {"--recurse=1 /tmp", 2, "orsett: unknown option --recurse=1\nTry 'orsett --help'.\n"},
      {"/nonexistent-orsett-folder", 2, "orsett: /nonexistent-orsett-folder: no such folder\n"},
      {"'" + tree / "file" + "'", 2, "orsett: " + tree / "file" + ": not a folder\n"},
      {"--help", 0, ""},
  };
  for (const auto& c : cases) {
    ProgramRun run = RunProgram(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
    // Only the start is compared, as long as the expected text: the empty text of the --help row
    // matches anything, so that row checks the exit status alone.
    EXPECT_EQ(run.errors.substr(0, c.errorsStart.size()), c.errorsStart) << c.arguments;
  }
  // A missing folder is one line, with no pointer to the help.
  EXPECT_EQ(RunProgram("/nonexistent-orsett-folder").errors,
            "orsett: /nonexistent-orsett-folder: no such folder\n");
}

TEST(OrsettProgram, SizesAndSummary) {
  ScratchTree tree;
  std::string video = Bytes(70000, 5);
  tree.Write("a/one.flv", video);
  tree.Write("b/one.flv", video);
  tree.Write("c/one.flv", video);
  tree.Write("b/cut.flv", video.substr(0, 30000));
  tree.Write("a/two", "same");
  tree.Write("b/two", "same");
  ProgramRun sized = RunProgram("-S -r a b c", tree.root());
  EXPECT_EQ(sized.exitCode, 0);
  EXPECT_EQ(sized.out,
            "70000 bytes each:\na/one.flv\nb/one.flv\nc/one.flv\n\n4 bytes each:\na/two\nb/two\n\n"
            "# incomplete copies\nb/cut.flv\ta/one.flv\t30000\t70000\n");
  ProgramRun summary = RunProgram("--summary -r .", tree.root());
  EXPECT_EQ(summary.exitCode, 0);
  // Groups of 3 and 2 files make 5. To gain are the extra copies, 2 * 70000 + 1 * 4 = 140004, and
  // the cut file's 30000, in all 170004.
  EXPECT_EQ(summary.out, "groups 2\nfiles 5\nincomplete copies 1\nbytes to gain 170004 (170 KB)\n");
  // Standard error is a file here, not a terminal: no progress line, nothing at all.
  EXPECT_EQ(summary.errors, "");
  // Without c there is one copy of the video fewer: 70000 + 4 + 30000 gives the 100004 below.
  ProgramRun json = RunProgram("--json -S -m a b", tree.root());
  EXPECT_EQ(json.out,
            "{\"groups\":[[\"a/one.flv\",\"b/one.flv\"],[\"a/two\",\"b/two\"]],"
            "\"group_sizes\":[70000,4],\"incomplete\":[{\"path\":\"b/cut.flv\","
            "\"complete\":\"a/one.flv\",\"size\":30000,\"complete_size\":70000}],"
            "\"unreadable\":[],\"summary\":{\"groups\":2,\"files\":4,\"incomplete\":1,"
            "\"bytes_to_gain\":100004}}\n");
}

// A file that cannot be read is named and left out, and the exit status says so. As root every
// file can be read, so the program then runs as nobody.
TEST(OrsettProgram, UnreadableFilesExitWithOne) {
  ScratchTree tree;
  // mkdtemp makes the folder with mode 0700, in which the user nobody could list nothing.
  chmod(tree.root().c_str(), 0755);
  tree.Write("a", "same");
  tree.Write("b", "same");
  tree.Write("locked", "same");
  tree.Write("sub/other", "other");
  // locked has the size of a and b, so the finder has to open it and fails there; sub fails
  // earlier, at the listing.
  chmod((tree / "locked").c_str(), 0);
  chmod((tree / "sub").c_str(), 0);
  std::string asNobody = getuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  ProgramRun run = RunProgram("-r .", tree.root(), asNobody);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "./a\n./b\n");
  EXPECT_NE(run.errors.find("orsett: ./locked: cannot open: Permission denied\n"),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("orsett: ./sub: cannot list: Permission denied\n"), std::string::npos)
      << run.errors;
  // Giving the rights back lets the last run end with 0, and lets the destructor's rm enter sub
  // when the tests do not run as root.
  chmod((tree / "sub").c_str(), 0755);
  chmod((tree / "locked").c_str(), 0644);
  EXPECT_EQ(RunProgram("-r .", tree.root(), asNobody).exitCode, 0);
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
  // The line feed is printed as a backslash and an n, the tab as a backslash and a t. Groups
  // follow their first path, not their size: the 4-byte pair comes before the 5-byte one.
  EXPECT_EQ(run.out, tree / "a\\nb\n" + tree / "b\n\n" + tree / "x\n" + tree / "x\\ty\n");
}

}  // namespace
