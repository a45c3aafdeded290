// The Linux file layer on real files: what an open refuses, what it tells of a file, how outputs
// are made and renamed. Opening a file to check is tested with the checker (tarvic/check_open_*).
#include "file_layer/posix_file_system.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace {

// A fresh folder for one test, removed with all it holds when the object goes out of scope. Each
// test declares it first, so it is destroyed last, after the opened files and the file system.
class ScratchFolder {
 public:
  ScratchFolder() {
    // mkdtemp writes the chosen name over the six X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/file-layer-test-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScratchFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  // An empty name gives the folder itself with a closing '/', which the tests below use as the
  // path of a folder.
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  // The stream is a temporary: it is flushed and closed at the end of the statement, so the bytes
  // are in the file when Write returns.
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }

 private:
  std::string path_;
};

// Cuts the buffer to what was really read: a read across the end comes back shorter, a failed one
// as an empty string.
std::string ReadAt(const OpenedFile& file, uint64_t offset, size_t size) {
  std::string bytes(size, '\0');
  int64_t got = file.ReadAt(offset, reinterpret_cast<uint8_t*>(&bytes[0]), size);
  bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
  return bytes;
}

OpenRules Listed(ReadPattern pattern) {
  OpenRules rules;
  rules.origin = NameOrigin::kListed;
  rules.pattern = pattern;
  return rules;
}

// Through the held folder and without it, probes and reads through, names of one file agree.
TEST(PosixFileSystem, ReadsAtOffsetsAndTellsTheIdentityOfEachName) {
  ScratchFolder scratch;
  ASSERT_EQ(mkdir(scratch.Path("sub").c_str(), 0755), 0);
  std::string bytes(10000, 'x');
  bytes[9999] = 'y';
  scratch.Write("sub/a", bytes);
  // A hard link, so two names in different folders share one file and must tell the same identity.
  // Opening sub/a, b, then c also makes a held folder change once and then be used again.
  ASSERT_EQ(link(scratch.Path("sub/a").c_str(), scratch.Path("b").c_str()), 0);
  scratch.Write("c", "other");
  for (bool holds : {false, true}) {
    PosixFileSystem files(holds);
    OpenError error;
    std::unique_ptr<OpenedFile> a =
        files.Open(scratch.Path("sub/a"), Listed(ReadPattern::kProbe), &error);
    std::unique_ptr<OpenedFile> b =
        files.Open(scratch.Path("b"), Listed(ReadPattern::kThrough), &error);
    std::unique_ptr<OpenedFile> c =
        files.Open(scratch.Path("c"), Listed(ReadPattern::kProbe), &error);
    ASSERT_TRUE(a && b && c) << error.message;
    // Of the 10 bytes asked for from offset 9998, only 9998 and 9999 exist, hence the two letters.
    EXPECT_EQ(ReadAt(*a, 9998, 10), "xy");
    EXPECT_EQ(ReadAt(*c, 0, 100), "other");
    FileDescription one, other, third;
    ASSERT_TRUE(a->Describe(&one) && b->Describe(&other) && c->Describe(&third));
    EXPECT_EQ(one.identity, other.identity);
    EXPECT_FALSE(one.identity == third.identity);
    EXPECT_EQ(one.size, 10000u);
    EXPECT_EQ(a->OpenedSize(), 10000u);
    uint64_t now = 0;
    ASSERT_TRUE(c->CurrentSize(&now));
    EXPECT_EQ(now, 5u);
  }
}

// Only a regular file opens; a listed name that is a link now is not read through.
TEST(PosixFileSystem, RefusesWhatIsNoRegularFile) {
  ScratchFolder scratch;
  scratch.Write("real", "bytes");
  ASSERT_EQ(symlink(scratch.Path("real").c_str(), scratch.Path("link").c_str()), 0);
  // Opening a pipe for reading normally waits for a writer. None ever comes here, so an open that
  // blocks would hang the test.
  ASSERT_EQ(mkfifo(scratch.Path("pipe").c_str(), 0644), 0);
  PosixFileSystem files(true);
  struct Case {
    std::string path;
    OpenRules rules;
    const char* message;
  } cases[] = {
      {scratch.Path("link"), Listed(ReadPattern::kProbe),
       "became a link since its folder was read"},
      {scratch.Path("pipe"), OpenRules(), "not a regular file"},
      {scratch.Path(""), OpenRules(), "a folder, not a file"},
      {scratch.Path("none"), Listed(ReadPattern::kThrough),
       "cannot open: No such file or directory"},
  };
  for (const Case& test : cases) {
    OpenError error;
    EXPECT_EQ(files.Open(test.path, test.rules, &error), nullptr) << test.path;
    EXPECT_EQ(error.failure, OpenFailure::kUnreadable) << test.path;
    EXPECT_EQ(error.message, test.message) << test.path;
  }
  OpenError error;
  // The same link opens under the default rules: the refusal above depends on the name being
  // listed, not on the link alone.
  EXPECT_NE(files.Open(scratch.Path("link"), OpenRules(), &error), nullptr) << error.message;
}

TEST(PosixFileSystem, OutputsAreNewAndNeverReplaceAFile) {
  ScratchFolder scratch;
  scratch.Write("taken", "old");
  // The link's target does not exist. A creation that followed the link would make that file,
  // which the access check below would find.
  ASSERT_EQ(symlink(scratch.Path("elsewhere").c_str(), scratch.Path("planted").c_str()), 0);
  PosixFileSystem files;
  CreateError error;
  EXPECT_EQ(files.Create(scratch.Path("taken"), &error), nullptr);
  EXPECT_EQ(files.Create(scratch.Path("planted"), &error), nullptr);
  EXPECT_NE(access(scratch.Path("elsewhere").c_str(), F_OK), 0);
  // 300 bytes is past the 255 that common Linux file systems allow for one name.
  EXPECT_EQ(files.Create(scratch.Path(std::string(300, 'n')), &error), nullptr);
  EXPECT_TRUE(error.nameTooLong);
  EXPECT_FALSE(files.Exists(scratch.Path(std::string(300, 'n'))));
  // The link itself takes the name, so it counts as existing although it leads nowhere.
  EXPECT_TRUE(files.Exists(scratch.Path("planted")));

  std::unique_ptr<NewFile> made = files.Create(scratch.Path("part"), &error);
  ASSERT_NE(made, nullptr) << error.message;
  const uint8_t bytes[] = {'n', 'e', 'w'};
  ASSERT_TRUE(made->Write(bytes, sizeof bytes));
  ASSERT_TRUE(made->Finish());
  std::string message;
  // The refused rename must leave the source where it was, since the next rename moves that same
  // file.
  EXPECT_FALSE(files.RenameWithoutReplacing(scratch.Path("part"), scratch.Path("taken"), &message));
  EXPECT_EQ(message, "File exists");
  ASSERT_TRUE(files.RenameWithoutReplacing(scratch.Path("part"), scratch.Path("final"), &message));
  EXPECT_FALSE(files.Exists(scratch.Path("part")));
  std::ifstream final(scratch.Path("final"));
  std::string text;
  final >> text;
  EXPECT_EQ(text, "new");
  uint64_t free = 0;
  EXPECT_TRUE(files.FreeSpace(scratch.Path(""), &free));
  EXPECT_GT(free, 0u);
  EXPECT_TRUE(files.Remove(scratch.Path("final")));
}

}  // namespace
