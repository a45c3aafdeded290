// The Linux file layer on real files: folders, missing files, writers, and sizes.
#include "file_access_posix.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <unistd.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include "flv/flv_checker.h"
#include "flv/flv_test_writer.h"

namespace {

// Each test takes the function table from PosixFileAccess and runs it on real files below /tmp, on
// paths such as /dev/null, or on a tmpfs mounted for the purpose. ScratchPath creates a fresh
// folder and returns a path inside it without creating that path; the test fills it, opens it,
// closes the ByteSource after a successful open, and clears up with RemoveScratch. Tests that
// depend on leases or mount rights probe for them first and skip when they are refused.
std::string ScratchPath(const char* name) {
  // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
  char pattern[] = "/tmp/tarvic-test-XXXXXX";
  std::string folder = mkdtemp(pattern);
  return folder + "/" + name;
}

void RemoveScratch(const std::string& path) {
  // rmdir removes only an empty folder, so a test that put other entries beside path must delete
  // those before calling this.
  unlink(path.c_str());
  rmdir(path.substr(0, path.rfind('/')).c_str());
}

int OpenWith(const std::string& path, ByteSource* source, std::string* message) {
  FileAccess access = PosixFileAccess();
  return access.open(access.context, path, source, message);
}

TEST(FileAccessPosix, OpensAndReadsARegularFile) {
  std::string path = ScratchPath("clip 01.flv");
  SyntheticPlan plan;
  plan.audioFrames = 50;
  Bytes bytes = BuildSyntheticFlv(plan);
  ASSERT_TRUE(WriteWholeFile(path, bytes));
  ByteSource source;
  std::string message;
  ASSERT_EQ(OpenWith(path, &source, &message), 0) << message;
  EXPECT_EQ(source.size, bytes.size());
  EXPECT_EQ(CheckFlv(source, CheckOptions()).exitCode, kExitSound);
  // The table used here is a new one with a null context, so the test relies on the source
  // carrying all the state that close needs.
  PosixFileAccess().close(nullptr, &source);
  RemoveScratch(path);
}

TEST(FileAccessPosix, MissingAndFoldersAreUnjudged) {
  ByteSource source;
  std::string message;
  EXPECT_EQ(OpenWith("/nonexistent/tarvic/none.flv", &source, &message), kExitUnjudged);
  EXPECT_EQ(OpenWith("/tmp", &source, &message), kExitUnjudged);
  // A plain open of /dev/null succeeds, so this refusal has to come from a check on the file type.
  EXPECT_EQ(OpenWith("/dev/null", &source, &message), kExitUnjudged);
}

TEST(FileAccessPosix, AFileOpenForWritingIsInUse) {
  std::string path = ScratchPath("recording.flv");
  ASSERT_TRUE(WriteWholeFile(path, Bytes(100, 1)));
  int probe = open(path.c_str(), O_RDONLY);
  ASSERT_GE(probe, 0);
  // No writer exists yet, so a refusal here speaks of leases on this file in general and not of a
  // file in use.
  bool leasesWork = fcntl(probe, F_SETLEASE, F_RDLCK) == 0;
  // A lease still held when the writer opens below would make that open wait for the lease to be
  // broken.
  if (leasesWork) fcntl(probe, F_SETLEASE, F_UNLCK);
  close(probe);
  if (!leasesWork) {
    RemoveScratch(path);
    GTEST_SKIP() << "this file system grants no leases";
  }
  // The writer writes nothing and belongs to this same process; being open for writing is enough
  // to count as in use.
  int writer = open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(writer, 0);
  ByteSource source;
  std::string message;
  EXPECT_EQ(OpenWith(path, &source, &message), kExitInUse);
  close(writer);
  // The same path opens once the writer is closed, which ties the refusal above to the writer
  // alone.
  ASSERT_EQ(OpenWith(path, &source, &message), 0) << message;
  PosixFileAccess().close(nullptr, &source);
  RemoveScratch(path);
}

// A file the walk listed and that became a link before its turn is not read through; a named
// link is, as the user asked for it. The listing names links as neither file nor folder.
TEST(FileAccessPosix, AListedFileThatBecameALinkIsNotFollowed) {
  std::string real = ScratchPath("real.flv");
  std::string folder = real.substr(0, real.rfind('/'));
  std::string link = folder + "/swapped.flv";
  SyntheticPlan plan;
  plan.audioFrames = 50;
  ASSERT_TRUE(WriteWholeFile(real, BuildSyntheticFlv(plan)));
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  ASSERT_EQ(mkdir((folder + "/sub").c_str(), 0755), 0);
  FileAccess access = PosixFileAccess();
  ByteSource source;
  std::string message;
  // The link leads to a valid file that open accepts two lines further on, so the link itself is
  // the only ground for refusal.
  EXPECT_EQ(access.openListed(access.context, link, &source, &message), kExitUnjudged);
  EXPECT_EQ(message, "became a link since its folder was read");
  ASSERT_EQ(access.open(access.context, link, &source, &message), 0) << message;
  access.close(access.context, &source);
  ASSERT_EQ(access.openListed(access.context, real, &source, &message), 0) << message;
  access.close(access.context, &source);

  std::vector<ListedEntry> entries;
  ASSERT_TRUE(access.listFolder(access.context, folder, &entries, &message)) << message;
  std::map<std::string, EntryKind> kinds;
  // Folder entries come in no fixed order; the map sorts them by name, and comparing whole maps
  // also shows that "." and ".." are not listed.
  for (const ListedEntry& entry : entries) kinds[entry.name] = entry.kind;
  EXPECT_EQ(kinds, (std::map<std::string, EntryKind>{{"real.flv", EntryKind::kFile},
                                                     {"swapped.flv", EntryKind::kOther},
                                                     {"sub", EntryKind::kFolder}}));
  EXPECT_TRUE(access.isFolder(access.context, folder + "/sub"));
  EXPECT_FALSE(access.isFolder(access.context, real));
  EXPECT_FALSE(access.listFolder(access.context, real, &entries, &message));
  unlink(link.c_str());
  rmdir((folder + "/sub").c_str());
  RemoveScratch(real);
}

// A file system mounted inside the tree leads out of it, as a junction does on Windows.
TEST(FileAccessPosix, AFolderOnAnotherFileSystemIsNotEntered) {
  std::string mounted = ScratchPath("mounted");
  std::string folder = mounted.substr(0, mounted.rfind('/'));
  ASSERT_EQ(mkdir(mounted.c_str(), 0755), 0);
  // This folder stays on the parent's file system, so it shows that only the mounted one is set
  // apart.
  ASSERT_EQ(mkdir((folder + "/own").c_str(), 0755), 0);
  if (mount("none", mounted.c_str(), "tmpfs", 0, "size=64k") != 0) {
    rmdir((folder + "/own").c_str());
    RemoveScratch(mounted);
    GTEST_SKIP() << "mounting needs root: " << std::strerror(errno);
  }
  FileAccess access = PosixFileAccess();
  std::vector<ListedEntry> entries;
  std::string message;
  EXPECT_TRUE(access.listFolder(access.context, folder, &entries, &message)) << message;
  std::map<std::string, EntryKind> kinds;
  for (const ListedEntry& entry : entries) kinds[entry.name] = entry.kind;
  EXPECT_EQ(kinds, (std::map<std::string, EntryKind>{{"mounted", EntryKind::kOther},
                                                     {"own", EntryKind::kFolder}}));
  EXPECT_TRUE(access.isFolder(access.context, mounted));  // named, it is entered
  umount(mounted.c_str());
  rmdir((folder + "/own").c_str());
  RemoveScratch(mounted);
}

}  // namespace
