// The in-memory file layer the programs' tests stand on: it must refuse, count and keep names as a
// real one does, or those tests prove nothing.
#include "file_layer/memory_file_system.h"

#include <gtest/gtest.h>

namespace {

// Exercises the in-memory file system through its calls and checks its counts and maps. Every test
// has a MemoryFileSystem of its own, so counts start at zero, and declares it before the handles,
// which are therefore destroyed first: a read handle's destructor still uses the file system's
// lock and counter. ReadAll turns a handle's content into a string to compare.
std::string ReadAll(const OpenedFile& file) {
  std::string bytes(file.OpenedSize(), '\0');
  int64_t got = file.ReadAt(0, reinterpret_cast<uint8_t*>(&bytes[0]), bytes.size());
  // A failed read gives -1 and ends up as an empty string; a short one is cut to what was read.
  bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
  return bytes;
}

TEST(MemoryFileSystem, OpensReadsAndCountsWhatWasRead) {
  MemoryFileSystem files;
  files.Add("a", "hello");
  files.Link("b", "a");
  OpenError error;
  std::unique_ptr<OpenedFile> a = files.Open("a", OpenRules(), &error);
  ASSERT_NE(a, nullptr);
  std::unique_ptr<OpenedFile> b = files.Open("b", OpenRules(), &error);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(ReadAll(*a), "hello");
  uint8_t tail[8];
  EXPECT_EQ(a->ReadAt(3, tail, sizeof tail), 2);
  EXPECT_EQ(a->ReadAt(5, tail, sizeof tail), 0);
  FileDescription one, other;
  ASSERT_TRUE(a->Describe(&one));
  ASSERT_TRUE(b->Describe(&other));
  EXPECT_EQ(one.identity, other.identity);
  EXPECT_EQ(one.size, 5u);
  EXPECT_EQ(files.mostOpenAtOnce, 2);
  b.reset();
  EXPECT_EQ(files.openNow, 1);
  // 5 bytes from ReadAll, 2 from the read at offset 3 and 0 from the one at the end.
  EXPECT_EQ(files.bytesRead["a"], 7u);
  EXPECT_EQ(files.opens["a"], 1);
}

TEST(MemoryFileSystem, RefusesAsARealOneDoes) {
  MemoryFileSystem files;
  files.Add("locked", "x");
  files.files["locked"].unreadable = true;
  files.Add("busy", "x");
  files.files["busy"].inUse = true;
  OpenError error;
  EXPECT_EQ(files.Open("missing", OpenRules(), &error), nullptr);
  EXPECT_EQ(error.failure, OpenFailure::kUnreadable);
  EXPECT_EQ(files.Open("locked", OpenRules(), &error), nullptr);
  EXPECT_EQ(error.message, "cannot open");
  // A file being written opens for whoever does not mind writers.
  EXPECT_NE(files.Open("busy", OpenRules(), &error), nullptr);
  OpenRules checking;
  checking.refuseWhileWritten = true;
  // error still holds kUnreadable from the refusal of locked, as a successful open leaves it
  // alone; the kInUse checked below is therefore this call's answer.
  EXPECT_EQ(files.Open("busy", checking, &error), nullptr);
  EXPECT_EQ(error.failure, OpenFailure::kInUse);
}

TEST(MemoryFileSystem, ListsFoldersAndRefusesUnreadableOnes) {
  MemoryFileSystem files;
  files.folders["rec"] = {{"a.flv", EntryKind::kFile}, {"sub", EntryKind::kFolder}};
  // Not entered in folders, yet IsFolder finds it: a folder can be known and still refuse its
  // listing.
  files.unreadableFolders.insert("rec/locked");
  std::vector<ListedEntry> entries;
  std::string message;
  ASSERT_TRUE(files.ListFolder("rec", &entries, &message));
  EXPECT_EQ(entries.size(), 2u);
  EXPECT_TRUE(files.IsFolder("rec/locked"));
  EXPECT_FALSE(files.ListFolder("rec/locked", &entries, &message));
  EXPECT_EQ(message, "cannot read the folder: denied");
  EXPECT_FALSE(files.IsFolder("rec/a.flv"));
}

TEST(MemoryFileSystem, OutputsAreNewAndRenamedWithoutReplacing) {
  MemoryFileSystem files;
  files.Add("taken", "old");
  CreateError error;
  EXPECT_EQ(files.Create("taken", &error), nullptr);
  std::unique_ptr<NewFile> made = files.Create("part", &error);
  ASSERT_NE(made, nullptr);
  const uint8_t bytes[] = {'n', 'e', 'w'};
  ASSERT_TRUE(made->Write(bytes, sizeof bytes));
  ASSERT_TRUE(made->Finish());
  std::string message;
  EXPECT_FALSE(files.RenameWithoutReplacing("part", "taken", &message));
  EXPECT_EQ(files.files["taken"].bytes, "old");
  // Succeeds only if the refused rename above left part where it was.
  ASSERT_TRUE(files.RenameWithoutReplacing("part", "final", &message)) << message;
  EXPECT_FALSE(files.Exists("part"));
  EXPECT_EQ(files.files["final"].bytes, "new");
  EXPECT_TRUE(files.Remove("final"));
  EXPECT_FALSE(files.Exists("final"));
}

}  // namespace
