// The finder over files held in memory: which groups and copies it finds, and what it reads.
#include "duplicate_finder.h"

#include <gtest/gtest.h>

#include <map>
#include <new>
#include <stdexcept>

namespace {

struct MemoryFile {
  std::string bytes;
  FileId identity;
  bool unreadable = false;
};

struct MemoryDisk {
  std::map<std::string, MemoryFile> files;
  std::map<std::string, uint64_t> bytesRead;  // per path
  std::map<std::string, int> opens;
  int openNow = 0;
  int mostOpenAtOnce = 0;
  uint64_t nextIndex = 1;

  void Add(const std::string& path, const std::string& bytes) {
    files[path] = {bytes, {1, nextIndex++}, false};
  }
  void Link(const std::string& path, const std::string& existing) { files[path] = files[existing]; }
  std::vector<ListedFile> Listing() const {
    std::vector<ListedFile> listing;
    for (const auto& file : files) listing.push_back({file.first, file.second.bytes.size()});
    return listing;
  }
};

struct OpenMemoryFile {
  MemoryDisk* disk;
  std::string path;
};

ContentAccess MemoryAccess(MemoryDisk& disk) {
  ContentAccess access;
  access.context = &disk;
  access.open = [](void* context, const std::string& path, ReadPattern,
                   std::string* reason) -> void* {
    MemoryDisk* disk = static_cast<MemoryDisk*>(context);
    auto file = disk->files.find(path);
    if (file == disk->files.end() || file->second.unreadable) {
      *reason = "cannot open";
      return nullptr;
    }
    disk->opens[path]++;
    disk->mostOpenAtOnce = std::max(disk->mostOpenAtOnce, ++disk->openNow);
    return new OpenMemoryFile{disk, path};
  };
  access.describe = [](void* handle, uint64_t* size, FileId* identity) {
    OpenMemoryFile* file = static_cast<OpenMemoryFile*>(handle);
    const MemoryFile& memory = file->disk->files[file->path];
    *size = memory.bytes.size();
    *identity = memory.identity;
    return true;
  };
  access.readAt = [](void* handle, uint64_t offset, uint8_t* dst, size_t size) -> int64_t {
    OpenMemoryFile* file = static_cast<OpenMemoryFile*>(handle);
    const std::string& bytes = file->disk->files[file->path].bytes;
    if (offset >= bytes.size()) return 0;
    size_t count = std::min<size_t>(size, bytes.size() - offset);
    std::copy(bytes.begin() + static_cast<long>(offset),
              bytes.begin() + static_cast<long>(offset + count), dst);
    file->disk->bytesRead[file->path] += count;
    return static_cast<int64_t>(count);
  };
  access.close = [](void* handle) {
    OpenMemoryFile* file = static_cast<OpenMemoryFile*>(handle);
    file->disk->openNow--;
    delete file;
  };
  return access;
}

DuplicateReport Find(MemoryDisk& disk) {
  return FindDuplicates(disk.Listing(), MemoryAccess(disk), FinderControl());
}

// Bytes that differ from file to file: a counter mixed into every position.
std::string Pattern(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint32_t state = seed * 2654435761u + 12345;
  for (size_t i = 0; i < size; i++) {
    state = state * 1103515245u + 12345;
    bytes[i] = static_cast<char>(state >> 24);
  }
  return bytes;
}

std::string WithByte(std::string bytes, size_t at, char value) {
  bytes[at] = value;
  return bytes;
}

using Groups = std::vector<std::vector<std::string>>;

TEST(DuplicateFinder, GroupsOfEveryShape) {
  MemoryDisk disk;
  disk.Add("a/one.flv", Pattern(10000, 1));
  disk.Add("b/one copy.flv", Pattern(10000, 1));
  disk.Add("c/three-1", Pattern(300, 2));
  disk.Add("c/three-2", Pattern(300, 2));
  disk.Add("d/three-3", Pattern(300, 2));
  disk.Add("tiny-a", "xy");
  disk.Add("tiny-b", "xy");
  disk.Add("alone", Pattern(10000, 3));
  DuplicateReport report = Find(disk);
  EXPECT_EQ(report.groups, (Groups{{"a/one.flv", "b/one copy.flv"},
                                   {"c/three-1", "c/three-2", "d/three-3"},
                                   {"tiny-a", "tiny-b"}}));
  EXPECT_TRUE(report.incompletes.empty());
  EXPECT_TRUE(report.unreadable.empty());
}

TEST(DuplicateFinder, EqualSizesWithDifferentContentAreNoGroup) {
  struct Case {
    const char* name;
    size_t size;
    size_t differingByte;
  };
  const Case cases[] = {
      {"first byte", 100000, 0},
      {"inside the probe", 100000, 40},
      {"inside the head", 100000, 3000},
      {"in the middle", 100000, 50000},
      {"last byte", 100000, 99999},
      {"last byte of a small file", 50, 49},
      {"last byte past a chunk", 4097, 4096},
  };
  for (const Case& test : cases) {
    MemoryDisk disk;
    std::string bytes = Pattern(test.size, 7);
    disk.Add("x", bytes);
    disk.Add("y",
             WithByte(bytes, test.differingByte, static_cast<char>(bytes[test.differingByte] ^ 1)));
    disk.Add("z", bytes);
    DuplicateReport report = Find(disk);
    EXPECT_EQ(report.groups, (Groups{{"x", "z"}})) << test.name;
    // Each file is read at most once, and the odd one only until it differs (in 4 KiB, then growing
    // steps).
    for (const char* path : {"x", "z"})
      EXPECT_LE(disk.bytesRead[path], test.size + kProbeSize) << test.name;
  }
}

TEST(DuplicateFinder, HardLinksCountAsOneFile) {
  MemoryDisk disk;
  disk.Add("file", Pattern(5000, 1));
  disk.Link("link-to-file", "file");
  disk.Add("copy", Pattern(5000, 1));
  disk.Add("other", Pattern(7000, 2));
  disk.Link("other-link", "other");
  DuplicateReport report = Find(disk);
  EXPECT_EQ(report.groups, (Groups{{"copy", "file"}}));
  EXPECT_TRUE(report.incompletes.empty());
}

TEST(DuplicateFinder, ZeroByteFilesAreIgnoredAndNeverOpened) {
  MemoryDisk disk;
  disk.Add("empty-1", "");
  disk.Add("empty-2", "");
  disk.Add("some", "abc");
  DuplicateReport report = Find(disk);
  EXPECT_TRUE(report.groups.empty());
  EXPECT_TRUE(report.incompletes.empty());
  EXPECT_EQ(disk.opens.count("empty-1"), 0u);
  EXPECT_EQ(report.counts.filesSeen, 3u);
}

TEST(DuplicateFinder, AnUnreadableFileIsReportedAndTheRestGoesOn) {
  MemoryDisk disk;
  disk.Add("a", Pattern(9000, 1));
  disk.Add("b", Pattern(9000, 1));
  disk.Add("locked", Pattern(9000, 1));
  disk.files["locked"].unreadable = true;
  DuplicateReport report = Find(disk);
  EXPECT_EQ(report.groups, (Groups{{"a", "b"}}));
  ASSERT_EQ(report.unreadable.size(), 1u);
  EXPECT_EQ(report.unreadable[0].path, "locked");
}

TEST(DuplicateFinder, IncompleteCopiesOfEveryLength) {
  const size_t lengths[] = {1, 63, 64, 65, 4095, 4096, 4097, 200000};
  for (size_t length : lengths) {
    MemoryDisk disk;
    std::string complete = Pattern(300000, 5);
    disk.Add("complete.flv", complete);
    disk.Add("broken.flv", complete.substr(0, length));
    // Same beginning, different end: not a copy of complete.flv.
    disk.Add("other.flv", WithByte(complete.substr(0, length + 1), length,
                                   static_cast<char>(complete[length] ^ 1)));
    DuplicateReport report = Find(disk);
    ASSERT_EQ(report.incompletes.size(), 1u) << length;
    EXPECT_EQ(report.incompletes[0].path, "broken.flv") << length;
    EXPECT_EQ(report.incompletes[0].completePath, "complete.flv") << length;
    EXPECT_TRUE(report.groups.empty()) << length;
  }
}

TEST(DuplicateFinder, TheCompleteFileIsTheLargestThatBeginsWithTheCopy) {
  MemoryDisk disk;
  std::string full = Pattern(50000, 9);
  disk.Add("full", full);
  disk.Add("full again", full);
  disk.Add("half", full.substr(0, 25000));
  disk.Add("half too", full.substr(0, 25000));
  disk.Add("start", full.substr(0, 10));
  DuplicateReport report = Find(disk);
  EXPECT_EQ(report.groups, (Groups{{"full", "full again"}, {"half", "half too"}}));
  ASSERT_EQ(report.incompletes.size(), 3u);
  for (const IncompleteCopy& copy : report.incompletes)
    EXPECT_EQ(copy.completePath, "full") << copy.path;
  EXPECT_EQ(report.incompletes[0].path, "half");
  EXPECT_EQ(report.incompletes[2].path, "start");
}

TEST(DuplicateFinder, ReadsOnlyWhatIsNeeded) {
  MemoryDisk disk;
  disk.Add("big-a", Pattern(1 << 20, 1));
  disk.Add("big-b", Pattern(1 << 20, 1));
  disk.Add("unrelated", Pattern(3 << 20, 2));
  DuplicateReport report = Find(disk);
  EXPECT_EQ(report.groups, (Groups{{"big-a", "big-b"}}));
  // The group's files are read once whole (and their probe); the rest only for its probe.
  EXPECT_EQ(disk.bytesRead["big-a"], (1u << 20) + kProbeSize);
  EXPECT_EQ(disk.bytesRead["unrelated"], kProbeSize);
  EXPECT_EQ(report.counts.bytesRead, 2 * ((1u << 20) + kProbeSize) + kProbeSize);

  // Files of one size and no other: a file alone in its size is never opened.
  MemoryDisk same;
  same.Add("p", Pattern(100, 1));
  same.Add("q", Pattern(100, 2));
  same.Add("r", Pattern(100, 2));
  MemoryDisk unique;
  unique.Add("only", Pattern(100, 1));
  EXPECT_EQ(Find(same).groups, (Groups{{"q", "r"}}));
  EXPECT_TRUE(Find(unique).groups.empty());
  EXPECT_TRUE(unique.opens.empty());
}

TEST(DuplicateFinder, LargeGroupsAreComparedInBatches) {
  MemoryDisk disk;
  std::vector<std::string> expected;
  for (int i = 0; i < 70; i++) {
    std::string name = "copy-" + std::to_string(100 + i);
    disk.Add(name, Pattern(20000, 1));
    expected.push_back(name);
  }
  // Same size and probe, other bytes later: spread among the batches.
  for (int i = 0; i < 5; i++) {
    disk.Add("copy-1" + std::to_string(i) + "x", WithByte(Pattern(20000, 1), 10000, 'x'));
  }
  DuplicateReport report = Find(disk);
  ASSERT_EQ(report.groups.size(), 2u);
  EXPECT_EQ(report.groups[0], expected);
  EXPECT_EQ(report.groups[1].size(), 5u);
  EXPECT_LE(disk.mostOpenAtOnce, static_cast<int>(kMaxFilesOpen));
}

TEST(DuplicateFinder, CancelStopsAtOnceAndReportsNothing) {
  MemoryDisk disk;
  disk.Add("a", Pattern(100, 1));
  disk.Add("b", Pattern(100, 1));
  std::atomic<bool> cancel(true);
  FinderControl control;
  control.cancel = &cancel;
  DuplicateReport report = FindDuplicates(disk.Listing(), MemoryAccess(disk), control);
  EXPECT_TRUE(report.cancelled);
  EXPECT_TRUE(report.groups.empty());
  EXPECT_TRUE(disk.opens.empty());
}

TEST(DuplicateFinder, ProgressCountsFilesAndBytes) {
  MemoryDisk disk;
  disk.Add("a", Pattern(100000, 1));
  disk.Add("b", Pattern(100000, 1));
  std::vector<FinderCounts> seen;
  FinderControl control;
  control.context = &seen;
  control.report = [](void* context, const FinderCounts& counts) {
    static_cast<std::vector<FinderCounts>*>(context)->push_back(counts);
  };
  DuplicateReport report = FindDuplicates(disk.Listing(), MemoryAccess(disk), control);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.back().bytesRead, report.counts.bytesRead);
  EXPECT_LT(seen.front().bytesRead, seen.back().bytesRead);
  EXPECT_EQ(report.counts.filesOpened, 4u);  // the probe, then the comparison
}

}  // namespace

// Many files that share their first 70 bytes (headers of XML, HTML, logs), each of its own size
// below a block: the search pairs them by their first blocks, one block a file held at once.
TEST(DuplicateFinder, SharedBeginningsFindTheirCopiesHoldingOneBlockAFile) {
  const std::string shared(70, '<');
  auto file = [&](size_t size, uint32_t seed) { return shared + Pattern(size - 70, seed); };
  std::string grown = file(4000, 1);  // a log and two earlier states of it
  std::string page = file(900, 2);
  struct Case {
    const char* path;
    std::string bytes;
  };
  const Case cases[] = {
      {"log", grown},
      {"log.1", grown.substr(0, 2500)},
      {"log.2", grown.substr(0, 71)},
      {"page.html", page},
      {"page copy.html", page},
      {"page part.html", page.substr(0, 600)},
      {"other start", grown.substr(0, 2500) + "x"},  // begins like log, then differs
      {"long log", grown + Pattern(9000, 3)},        // log's bytes and more: log's complete file
      {"long log.1", (grown + Pattern(9000, 3)).substr(0, 6000)},
  };
  MemoryDisk disk;
  uint64_t blocks = 0;
  for (const Case& test : cases) disk.Add(test.path, test.bytes);
  for (size_t i = 0; i < 300; i++) {  // unrelated files of many sizes, all sharing the start
    disk.Add("filler/" + std::to_string(i), file(71 + i * 13, 100 + static_cast<uint32_t>(i)));
  }
  for (const auto& listed : disk.files) blocks += std::min(listed.second.bytes.size(), kHeadSize);
  DuplicateReport report = Find(disk);
  EXPECT_EQ(report.groups, (Groups{{"page copy.html", "page.html"}}));
  std::vector<std::pair<std::string, std::string>> copies;
  for (const IncompleteCopy& copy : report.incompletes)
    copies.emplace_back(copy.path, copy.completePath);
  EXPECT_EQ(copies, (std::vector<std::pair<std::string, std::string>>{
                        {"log", "long log"},
                        {"log.1", "long log"},
                        {"log.2", "long log"},
                        {"long log.1", "long log"},
                        {"page part.html", "page copy.html"}}));
  EXPECT_TRUE(report.unreadable.empty());
  // What it holds grows with the files, never with files times sizes.
  EXPECT_GT(report.headBytesHeld, 0u);
  EXPECT_LE(report.headBytesHeld, blocks);
}

// Files of one size that differ only in their last bytes part on their last block, before the
// rest is read.
TEST(DuplicateFinder, NearDuplicatesPartOnTheirLastBlock) {
  MemoryDisk disk;
  std::string bytes = Pattern(1 << 20, 4);
  disk.Add("a", bytes);
  disk.Add("b", WithByte(bytes, bytes.size() - 1, static_cast<char>(bytes.back() ^ 1)));
  DuplicateReport report = Find(disk);
  EXPECT_TRUE(report.groups.empty());
  for (const char* path : {"a", "b"}) EXPECT_EQ(disk.bytesRead[path], kProbeSize + 4096) << path;
}

// A fault inside the search (here memory running out as a file is opened) ends it with the
// reason and nothing else, never half a report.
TEST(DuplicateFinder, AFailureEndsTheSearchWithItsReason) {
  MemoryDisk disk;
  disk.Add("a", Pattern(5000, 1));
  disk.Add("b", Pattern(5000, 1));
  disk.Add("c", "tiny");
  struct Fault {
    const char* name;
    void (*raise)();
    const char* reason;
  };
  const Fault faults[] = {
      {"memory", [] { throw std::bad_alloc(); }, "out of memory"},
      {"other", [] { throw std::length_error("vector too long"); }, "vector too long"},
  };
  for (const Fault& fault : faults) {
    static void (*raise)() = nullptr;
    raise = fault.raise;
    ContentAccess access = MemoryAccess(disk);
    access.open = [](void*, const std::string&, ReadPattern, std::string*) -> void* {
      raise();
      return nullptr;
    };
    DuplicateReport report = FindDuplicates(disk.Listing(), access, FinderControl());
    EXPECT_EQ(report.failure, fault.reason) << fault.name;
    EXPECT_TRUE(report.groups.empty()) << fault.name;
    EXPECT_TRUE(report.unreadable.empty()) << fault.name;
  }
}

// A small file's probe reads it whole and, once its probe has been seen, holds it: its exact group
// and its incomplete copies are found without opening it again. Only the first file of the class
// (in path order) is read again.
TEST(DuplicateFinder, SmallFilesSharingTheirStartAreOpenedOnce) {
  const std::string shared(70, '<');
  std::string log = shared + Pattern(3000, 7);
  std::string page = shared + Pattern(800, 8);
  MemoryDisk disk;
  disk.Add("log", log);
  disk.Add("log copy", log);
  disk.Add("log part", log.substr(0, 1200));
  disk.Add("page", page);
  disk.Add("page part", page.substr(0, 71));
  for (uint32_t i = 0; i < 50; i++)
    disk.Add("other/" + std::to_string(i), shared + Pattern(100 + i * 61, 20 + i));
  DuplicateReport report = Find(disk);
  EXPECT_EQ(report.groups, (Groups{{"log", "log copy"}}));
  ASSERT_EQ(report.incompletes.size(), 2u);
  EXPECT_EQ(report.incompletes[0].path, "log part");
  EXPECT_EQ(report.incompletes[0].completePath, "log");
  EXPECT_EQ(report.incompletes[1].path, "page part");
  EXPECT_EQ(report.incompletes[1].completePath, "page");
  for (const auto& opened : disk.opens)
    EXPECT_EQ(opened.second, opened.first == "log" ? 2 : 1) << opened.first;
  for (const auto& file : disk.files) {
    size_t times = file.first == "log" ? 2 : 1;
    EXPECT_EQ(disk.bytesRead[file.first], times * file.second.bytes.size()) << file.first;
  }
}

// Paths held as a folder once and names after it read back whole, and sort byte-wise across
// folders ("a/b c/" before "a/b/", as a space is below a slash), whatever order the walk gave.
TEST(FileListing, PathsReadBackWholeAndSortByteWise) {
  FileListing listing;
  uint32_t first = AddListedFolder(listing, "a/b/");
  AddListedFile(listing, first, "x", 5000, 1);
  AddListedFile(listing, first, "w", 5000, 2);
  uint32_t second = AddListedFolder(listing, "a/b c/");
  AddListedFile(listing, second, "y", 5000, 3);
  uint32_t none = AddListedFolder(listing, "");
  AddListedFile(listing, none, "a", 5000, 4);
  ASSERT_EQ(listing.files.size(), 4u);
  EXPECT_EQ(ListedPath(listing, 0), "a/b/x");
  EXPECT_EQ(ListedPath(listing, 1), "a/b/w");
  EXPECT_EQ(ListedPath(listing, 2), "a/b c/y");
  EXPECT_EQ(ListedPath(listing, 3), "a");
  EXPECT_EQ(listing.files[2].lastWriteTime, 3u);

  MemoryDisk disk;
  std::string bytes = Pattern(5000, 9);
  for (const char* path : {"a/b/x", "a/b/w", "a/b c/y", "a"}) disk.Add(path, bytes);
  DuplicateReport report = FindDuplicates(listing, MemoryAccess(disk), FinderControl());
  EXPECT_EQ(report.groups, (Groups{{"a", "a/b c/y", "a/b/w", "a/b/x"}}));
}

// Another name of one file counts once, under its first path in byte order, whichever folder
// the walk listed first.
TEST(FileListing, HardLinksKeepTheirFirstPathAcrossFolders) {
  FileListing listing;
  uint32_t first = AddListedFolder(listing, "a/b/");
  AddListedFile(listing, first, "x", 5000, 0);
  uint32_t second = AddListedFolder(listing, "a/b c/");
  AddListedFile(listing, second, "y", 5000, 0);
  AddListedFile(listing, second, "z", 5000, 0);
  MemoryDisk disk;
  std::string bytes = Pattern(5000, 10);
  disk.Add("a/b c/y", bytes);
  disk.Link("a/b/x", "a/b c/y");
  disk.Add("a/b c/z", bytes);
  DuplicateReport report = FindDuplicates(listing, MemoryAccess(disk), FinderControl());
  EXPECT_EQ(report.groups, (Groups{{"a/b c/y", "a/b c/z"}}));
}
