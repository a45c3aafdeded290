// The media search on real files: a recording from ffmpeg and the copies yamdi, flvmeta, Pellam
// and a cut leave (testdata/make-media-fixtures.sh), held in memory so every read is counted.
#include "media_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <new>

#include "file_layer/memory_file_system.h"
#include "flv/flv_tags.h"
#include "flv/flv_test_writer.h"
#include "orsett_report.h"

namespace {

// An empty result is reported but does not stop the test, so the name in the message tells which
// fixture failed to load.
std::string Fixture(const std::string& name) {
  Bytes bytes = ReadFixture(ORSETT_MEDIA_FIXTURES, name);
  EXPECT_FALSE(bytes.empty()) << name;
  return std::string(bytes.begin(), bytes.end());
}

// State that the tests set up and inspect while DiskAccess serves it: contents, per-path counters
// and the switches for failures. The maps are ordered by path, so listings come out sorted
// whatever the order of the Add calls.
struct Disk {
  std::map<std::string, std::string> files;
  // Bytes handed out per path, summed over all opens and both searches. A test that wants one
  // search's share takes a copy before it and subtracts.
  std::map<std::string, uint64_t> bytesRead;
  uint64_t index = 1;
  std::map<std::string, uint64_t> indices;
  bool failOpens = false;
  // A file whose bytes are replaced at its Nth open, as a program writing it meanwhile would.
  struct Rewrite {
    int atOpen;
    std::string bytes;
  };
  std::map<std::string, Rewrite> rewrites;
  std::map<std::string, int> opens;

  // Each call uses up a new index, so two paths with equal bytes still count as two files and not
  // as two names of one.
  void Add(const std::string& path, const std::string& bytes) {
    files[path] = bytes;
    indices[path] = index++;
  }
  // A snapshot: sizes are those at the time of the call, and a later rewrite does not reach a
  // listing already taken. Times rise from 100 in path order, so of two files the one with the
  // later path is the newer.
  std::vector<ListedFile> Listing() const {
    std::vector<ListedFile> listing;
    uint64_t time = 100;
    for (const auto& file : files) listing.push_back({file.first, file.second.size(), time++});
    return listing;
  }
};

// The disk through the file layer: opens may fail, or replace a file's bytes as they happen.
class DiskAccess : public MemoryFileSystem {
 public:
  explicit DiskAccess(Disk& disk) : disk_(disk) {}

  std::unique_ptr<OpenedFile> Open(const std::string& path, const OpenRules&,
                                   OpenError* error) override {
    // Thrown instead of reported through error, to stand for memory running out in the middle of a
    // search. A missing file takes the ordinary path below: null with the error filled in.
    if (disk_.failOpens) throw std::bad_alloc();
    if (disk_.files.count(path) == 0) {
      error->failure = OpenFailure::kUnreadable;
      error->message = "cannot open";
      return nullptr;
    }
    auto rewrite = disk_.rewrites.find(path);
    // Counted from 1 and only for paths that exist. The bytes are swapped before the handle is
    // made, so the open numbered atOpen already reads the new ones, and the equality makes the
    // swap happen once.
    int open = ++disk_.opens[path];
    if (rewrite != disk_.rewrites.end() && open == rewrite->second.atOpen)
      disk_.files[path] = rewrite->second.bytes;
    return std::make_unique<DiskFile>(disk_, path);
  }

 private:
  class DiskFile : public OpenedFile {
   public:
    DiskFile(Disk& disk, const std::string& path) : disk_(disk), path_(path) {}
    int64_t ReadAt(uint64_t offset, uint8_t* dst, size_t size) const override {
      // Looked up at each read and not kept from the open, so a handle opened before a rewrite
      // sees the new bytes too.
      const std::string& bytes = disk_.files[path_];
      if (offset >= bytes.size()) return 0;
      // A read that crosses the end is cut short, and one that starts at or past it returned 0
      // above. The template argument is spelled out because size_t and uint64_t need not be the
      // same type.
      size_t count = std::min<uint64_t>(size, bytes.size() - offset);
      std::memcpy(dst, bytes.data() + offset, count);
      // Counts what was delivered, not what was asked for, so the tests can expect exact multiples
      // of a file's size however large the reader's buffer is.
      disk_.bytesRead[path_] += count;
      return static_cast<int64_t>(count);
    }
    bool CurrentSize(uint64_t* size) const override {
      *size = disk_.files[path_].size();
      return true;
    }
    bool Describe(FileDescription* description) const override {
      description->size = disk_.files[path_].size();
      // The first number is the same for every file, so the index given by Add alone tells them
      // apart.
      description->identity = {1, disk_.indices[path_]};
      return true;
    }
    // Taken from the present bytes, so it equals the size at opening only while a rewrite keeps
    // the length, which the test that uses one asserts.
    uint64_t OpenedSize() const override { return disk_.files[path_].size(); }

   private:
    Disk& disk_;
    std::string path_;
  };

  Disk& disk_;
};

struct Found {
  DuplicateReport exact;
  MediaFindings media;
};

// The exact search has to run first, since the media search takes its report as input. Both go
// through one DiskAccess, so open and byte counts add up across the two.
Found Search(Disk& disk) {
  std::vector<ListedFile> listing = disk.Listing();
  Found found;
  DiskAccess access(disk);
  found.exact = FindDuplicates(listing, access, FinderControl());
  found.media = FindMediaGroups(listing, found.exact, access, FinderControl());
  return found;
}

// Keeps the members' order, so comparing with a literal list checks the sorting as well.
std::vector<std::string> Paths(const MediaGroup& group) {
  std::vector<std::string> paths;
  for (const MediaMember& member : group.members) paths.push_back(member.path);
  return paths;
}

// What each fixture is to the recording rec.flv.
enum class Role { Group, Copy, Alone };
struct FixtureRow {
  const char* name;
  Role role;
  bool keyframeIndex;
};
const FixtureRow kFixtures[] = {
    {"rec.flv", Role::Group, false},
    {"rec_yamdi.flv", Role::Group, true},
    {"rec_flvmeta.flv", Role::Group, true},
    {"rec_pellam.flv", Role::Group, true},     // repaired from a copy whose duration lied
    {"rec_cue_point.flv", Role::Group, true},  // the yamdi copy with an onCuePoint tag
    {"one_audio_frame_changed.flv", Role::Alone, false},
    {"reencoded.flv", Role::Alone, false},
    {"damaged.flv", Role::Alone, true},     // the yamdi copy with a broken PreviousTagSize
    {"first_half.flv", Role::Copy, false},  // stopped after a second and re-muxed
};

TEST(MediaGroups, FindsTheRecordingsCopiesOnRealFiles) {
  Disk disk;
  // All fixtures share one folder, so the paths differ only in the file name, and rec/rec.flv
  // sorts before the rec_ copies because '.' comes before '_'.
  for (const FixtureRow& row : kFixtures)
    disk.Add(std::string("rec/") + row.name, Fixture(row.name));
  Found found = Search(disk);
  ASSERT_TRUE(found.media.failure.empty()) << found.media.failure;
  // No two fixtures are equal byte for byte and none is a plain prefix of another, so whatever is
  // found below comes from the media search alone.
  EXPECT_TRUE(found.exact.groups.empty());
  EXPECT_TRUE(found.exact.incompletes.empty());
  ASSERT_EQ(found.media.groups.size(), 1u);
  const MediaGroup& group = found.media.groups[0];
  std::map<std::string, const MediaMember*> members;
  for (const MediaMember& member : group.members) members[member.path] = &member;
  std::vector<std::string> copies;
  for (const IncompleteCopy& copy : found.media.incompletes) {
    copies.push_back(copy.path);
    EXPECT_EQ(copy.completePath, "rec/rec.flv");
  }
  for (const FixtureRow& row : kFixtures) {
    std::string path = std::string("rec/") + row.name;
    // Compared as two booleans, so a row fails both when a group file is missing and when a file
    // of another role has slipped in. The count of exactly one below also catches a copy listed
    // twice.
    EXPECT_EQ(members.count(path) == 1, row.role == Role::Group) << path;
    EXPECT_EQ(std::count(copies.begin(), copies.end(), path) == 1, row.role == Role::Copy) << path;
    // Indexing the map with an absent path would insert a null pointer, and the line below would
    // then follow it.
    if (members.count(path) == 1) {
      EXPECT_EQ(members[path]->keyframeIndex, row.keyframeIndex) << path;
    }
  }
  EXPECT_TRUE(found.media.unreadable.empty());
}

TEST(MediaGroups, KeepsTheSeekableCopyWithTheMostMetadata) {
  Disk disk;
  for (const char* name : {"rec.flv", "rec_yamdi.flv", "rec_flvmeta.flv"})
    disk.Add(name, Fixture(name));
  Found found = Search(disk);
  ASSERT_EQ(found.media.groups.size(), 1u);
  const MediaGroup& group = found.media.groups[0];
  size_t kept = SeekableMember(group);
  EXPECT_TRUE(group.members[kept].keyframeIndex);
  for (const MediaMember& member : group.members) {
    // A member without a keyframe index counts as 0 here: it may hold more entries than the kept
    // file and still lose to it.
    EXPECT_LE(member.keyframeIndex ? member.metadataEntries : 0u,
              group.members[kept].metadataEntries);
  }
  // Of equal metadata the newer stays.
  MediaGroup even;
  // c.flv has the most entries (30) and the latest time (20) but no index, so it drops out first.
  // a.flv and b.flv tie at 12 entries, and time 9 beats 5, which leaves position 1.
  even.members = {{"a.flv", true, 12, 5}, {"b.flv", true, 12, 9}, {"c.flv", false, 30, 20}};
  EXPECT_EQ(SeekableMember(even), 1u);
}

TEST(MediaGroups, AnExactTwinStaysInItsExactGroup) {
  Disk disk;
  disk.Add("a/rec.flv", Fixture("rec.flv"));
  disk.Add("b/rec_yamdi.flv", Fixture("rec_yamdi.flv"));
  disk.Add("c/same_as_yamdi.flv", Fixture("rec_yamdi.flv"));
  Found found = Search(disk);
  ASSERT_EQ(found.exact.groups.size(), 1u);
  EXPECT_EQ(found.exact.groups[0],
            (std::vector<std::string>{"b/rec_yamdi.flv", "c/same_as_yamdi.flv"}));
  // The yamdi copy enters through b/, the first path of its exact group. c/ is not a member, so
  // the media group has two files and not three.
  ASSERT_EQ(found.media.groups.size(), 1u);
  EXPECT_EQ(Paths(found.media.groups[0]),
            (std::vector<std::string>{"a/rec.flv", "b/rec_yamdi.flv"}));
  // The exact group's first path stands in the media group, so none is left to show separately.
  // With empty findings the same group counts again.
  EXPECT_EQ(ExactGroupsOnTheirOwn(found.exact, found.media), 0u);
  EXPECT_EQ(ExactGroupsOnTheirOwn(found.exact, MediaFindings()), 1u);
}

TEST(MediaGroups, ACopyStandingForAnExactGroupBringsItsTwins) {
  Disk disk;
  disk.Add("rec.flv", Fixture("rec.flv"));
  disk.Add("half.flv", Fixture("first_half.flv"));
  disk.Add("half_again.flv", Fixture("first_half.flv"));
  Found found = Search(disk);
  // Only half.flv is walked, as the first path of its exact pair, yet both must be listed: a twin
  // left out would look like a file with no complete version.
  ASSERT_EQ(found.media.incompletes.size(), 2u);
  EXPECT_EQ(found.media.incompletes[0].path, "half.flv");
  EXPECT_EQ(found.media.incompletes[1].path, "half_again.flv");
  EXPECT_EQ(found.media.incompletes[1].completePath, "rec.flv");
}

// rec.flv with its onMetaData duration written otherwise: the same media, other bytes.
std::string WithDuration(std::string bytes, double seconds) {
  // Finds the property by its AMF0 form: a two-byte name length of 8, the name, and the marker 0
  // for a number, 11 bytes in all. The length is passed because the text starts with a zero byte
  // and would otherwise be taken as empty. The literal is split after \x08 because the d of
  // duration is a hex digit and would be read as part of the escape.
  size_t at =
      bytes.find(std::string("\x00\x08"
                             "duration\x00",
                             11));
  EXPECT_NE(at, std::string::npos);
  uint64_t bits;
  std::memcpy(&bits, &seconds, sizeof bits);
  // AMF0 stores the double with its highest byte first: i = 0 shifts by 56 and i = 7 by 0. Exactly
  // eight bytes are overwritten, so size and tag layout stay the same.
  for (int i = 0; i < 8; i++) bytes[at + 11 + i] = static_cast<char>(bits >> (56 - 8 * i));
  return bytes;
}

// More files of one recording than are opened at once: compared in batches that each hold the
// first; one of them rewritten after its walk (its audio changed, its size kept) is left out.
TEST(MediaGroups, ConfirmsALargeGroupInBatchesAndLeavesOutAFileChangedSince) {
  Disk disk;
  std::string rec = Fixture("rec.flv");
  // Eight more than may be open at once, so a single batch cannot hold them all.
  const size_t count = kMaxFilesOpen + 8;
  std::vector<std::string> expected;
  for (size_t i = 0; i < count; i++) {
    char name[32];
    std::snprintf(name, sizeof name, "copy %02u.flv", static_cast<unsigned>(i));
    // A different duration for each file keeps the exact search from grouping them: file 5 gets
    // 2.005, file 20 gets 2.02. The zero-padded names keep path order equal to number order for
    // two-digit numbers, which the order of expected relies on.
    disk.Add(name, WithDuration(rec, 2.0 + 0.001 * static_cast<double>(i)));
    if (i != 20) expected.push_back(name);
  }
  std::vector<ListedFile> listing = disk.Listing();
  DiskAccess access(disk);
  DuplicateReport exact = FindDuplicates(listing, access, FinderControl());
  ASSERT_TRUE(exact.groups.empty());
  // Rewritten after its walk, before the checker reads it (still sound) and the comparison.
  std::string changed = Fixture("one_audio_frame_changed.flv");
  // The listing already holds the old size, so a different length could give the change away
  // before the tag comparison has to.
  ASSERT_EQ(changed.size(), rec.size());
  // Counted from the opens the exact search has already made: the next one is the walk, the one
  // after it the checker's. Had the exact search opened the file once, the swap would come at open
  // 3.
  disk.rewrites["copy 20.flv"] = {disk.opens["copy 20.flv"] + 2, WithDuration(changed, 2.02)};
  std::map<std::string, uint64_t> beforeMedia = disk.bytesRead;
  MediaFindings media = FindMediaGroups(listing, exact, access, FinderControl());
  ASSERT_EQ(media.groups.size(), 1u);
  EXPECT_EQ(Paths(media.groups[0]), expected);
  // Each file is walked once, judged once and compared once; the first once in each batch.
  EXPECT_EQ(disk.bytesRead["copy 05.flv"] - beforeMedia["copy 05.flv"],
            kFlvFileHeaderSize + 3 * rec.size());
  // One full read more than the other file: the walk, the checker and a comparison in each of two
  // batches.
  EXPECT_EQ(disk.bytesRead["copy 00.flv"] - beforeMedia["copy 00.flv"],
            kFlvFileHeaderSize + 4 * rec.size());
}

// A file with nothing to share a hash with is read once, through the tag walk, and the checker
// never opens it.
TEST(MediaGroups, ReadsAFileWithoutTwinsOnce) {
  Disk disk;
  for (const char* name : {"rec_flvmeta.flv", "reencoded.flv", "one_audio_frame_changed.flv"})
    disk.Add(name, Fixture(name));
  disk.Add("notes.txt", std::string(5000, 'x'));
  // Begins with the FLV signature, so it passes the header look and is read on to its end:
  // kFlvFileHeaderSize + 16 bytes. document.flv lacks the signature and is dropped after its
  // header.
  disk.Add("fake.flv", "FLV\x01\x05 not really");
  disk.Add("document.flv", std::string(5000, 'd'));
  std::vector<ListedFile> listing = disk.Listing();
  DiskAccess access(disk);
  DuplicateReport exact = FindDuplicates(listing, access, FinderControl());
  std::map<std::string, uint64_t> beforeMedia = disk.bytesRead;
  MediaFindings media = FindMediaGroups(listing, exact, access, FinderControl());
  EXPECT_TRUE(media.groups.empty());
  EXPECT_TRUE(media.incompletes.empty());
  uint64_t read = 0;
  for (const auto& file : disk.files) {
    // A path the exact search never read has no entry yet; indexing then gives 0, which is the
    // right starting value.
    uint64_t byMedia = disk.bytesRead[file.first] - beforeMedia[file.first];
    read += byMedia;
    // The header first, on its own, then the walk from the start.
    if (file.first == "notes.txt") {
      EXPECT_EQ(byMedia, 0u);
    } else if (file.first == "document.flv") {
      EXPECT_EQ(byMedia, kFlvFileHeaderSize);
    } else {
      EXPECT_EQ(byMedia, kFlvFileHeaderSize + file.second.size()) << file.first;
    }
  }
  // The media search carries the exact search's count on, so its total covers both. The sum over
  // all files shows that no read goes uncounted.
  EXPECT_EQ(media.counts.bytesRead, exact.counts.bytesRead + read);
}

TEST(MediaGroups, ComparesTagByTag) {
  std::string rec = Fixture("rec.flv"), yamdi = Fixture("rec_yamdi.flv");
  std::string changed = Fixture("one_audio_frame_changed.flv"), half = Fixture("first_half.flv");
  // Each call gets its own sources and readers, so no buffered bytes pass from one comparison to
  // the next. The strings are only pointed to and must outlive the call.
  auto same = [](const std::string& a, const std::string& b, uint64_t count) {
    MemoryFile ma{reinterpret_cast<const uint8_t*>(a.data()), a.size()};
    MemoryFile mb{reinterpret_cast<const uint8_t*>(b.data()), b.size()};
    ByteSource sa = SourceOf(ma), sb = SourceOf(mb);
    BufferedReader ra, rb;
    return SameMediaTags(sa, ra, sb, rb, count);
  };
  EXPECT_TRUE(same(rec, yamdi, kAllMediaTags));
  EXPECT_FALSE(same(rec, changed, kAllMediaTags));
  EXPECT_TRUE(same(rec, changed, 10));  // the changed frame lies further on
  EXPECT_FALSE(same(rec, half, kAllMediaTags));
  MemoryFile memory{reinterpret_cast<const uint8_t*>(half.data()), half.size()};
  ByteSource source = SourceOf(memory);
  BufferedReader reader;
  MediaPrint print = ReadMediaPrint(source, reader);
  ASSERT_TRUE(print.walked);
  EXPECT_EQ(print.copyTags + 1, print.tags);  // the sequence end the re-mux closed it with
  EXPECT_TRUE(same(half, rec, print.copyTags));
  // Counting the closing sequence end as well must fail, since rec.flv goes on with another tag at
  // that place. This is why a copy is compared over copyTags and not over tags.
  EXPECT_FALSE(same(half, rec, print.tags));
}

// What a move checks again, on the files as they are then.
TEST(MediaGroups, AMoveFindsTheMediaStillTheKeptFilesOrNot) {
  struct Row {
    const char* kept;
    const char* copy;
    bool incomplete;
    bool holds;
  };
  // The last three rows are the limits of an incomplete copy: rec.flv has more tags than the kept
  // first_half.flv, rec_yamdi.flv has just as many as rec.flv and so is no shorter copy, and
  // first_half.flv is short enough but holds other media than reencoded.flv.
  const Row rows[] = {
      {"rec_yamdi.flv", "rec.flv", false, true},
      {"rec_yamdi.flv", "rec_cue_point.flv", false, true},
      {"rec_yamdi.flv", "one_audio_frame_changed.flv", false, false},
      {"rec_yamdi.flv", "first_half.flv", false, false},
      {"rec_yamdi.flv", "first_half.flv", true, true},
      {"first_half.flv", "rec.flv", true, false},
      {"rec.flv", "rec_yamdi.flv", true, false},
      {"reencoded.flv", "first_half.flv", true, false},
  };
  for (const Row& row : rows) {
    std::string kept = Fixture(row.kept), copy = Fixture(row.copy);
    MemoryFile keptMemory{reinterpret_cast<const uint8_t*>(kept.data()), kept.size()};
    MemoryFile copyMemory{reinterpret_cast<const uint8_t*>(copy.data()), copy.size()};
    EXPECT_EQ(HoldsSameMedia(SourceOf(keptMemory), SourceOf(copyMemory), row.incomplete), row.holds)
        << row.kept << " " << row.copy << " " << row.incomplete;
  }
}

TEST(MediaGroups, TakesFlvNamesInAnyCase) {
  struct Row {
    const char* path;
    bool flv;
  };
  // Only the ending counts: ".flv" passes with nothing before the dot, "flv" lacks the dot, and
  // "c.flv.part" ends in something else.
  const Row rows[] = {{"a.flv", true}, {"A.FLV", true}, {"x/b.Flv", true}, {"c.flv.part", false},
                      {"flv", false},  {".flv", true},  {"d.f4v", false}};
  for (const Row& row : rows) EXPECT_EQ(HasFlvName(row.path), row.flv) << row.path;
}

TEST(MediaGroups, AFailedSearchSaysWhyAndHoldsNothing) {
  Disk disk;
  disk.Add("rec.flv", Fixture("rec.flv"));
  disk.Add("rec_yamdi.flv", Fixture("rec_yamdi.flv"));
  std::vector<ListedFile> listing = disk.Listing();
  DiskAccess access(disk);
  DuplicateReport exact = FindDuplicates(listing, access, FinderControl());
  // Switched on only after the exact search, so that one completes and the exception strikes
  // within the media search, which must turn it into the failure text and not let it escape.
  disk.failOpens = true;
  MediaFindings media = FindMediaGroups(listing, exact, access, FinderControl());
  EXPECT_EQ(media.failure, "out of memory");
  EXPECT_TRUE(media.groups.empty());
}

TEST(MediaGroups, ACancelledSearchOffersNothing) {
  Disk disk;
  disk.Add("rec.flv", Fixture("rec.flv"));
  disk.Add("rec_yamdi.flv", Fixture("rec_yamdi.flv"));
  std::vector<ListedFile> listing = disk.Listing();
  DiskAccess access(disk);
  DuplicateReport exact = FindDuplicates(listing, access, FinderControl());
  // Already set when the search starts, so the two matching files must not be offered. The control
  // holds only a pointer to the flag, which therefore has to outlive the call.
  std::atomic<bool> cancel{true};
  FinderControl control;
  control.cancel = &cancel;
  MediaFindings media = FindMediaGroups(listing, exact, access, control);
  EXPECT_TRUE(media.cancelled);
  EXPECT_TRUE(media.groups.empty());
}

TEST(MediaGroups, TheReportSaysWhichKindEachGroupIs) {
  Disk disk;
  for (const char* name : {"rec.flv", "rec_yamdi.flv", "first_half.flv"})
    disk.Add(name, Fixture(name));
  // The twins share their media with no other file here, so they form an exact group on its own
  // and appear in no media group.
  disk.Add("twin1.flv", Fixture("reencoded.flv"));
  disk.Add("twin2.flv", Fixture("reencoded.flv"));
  Found found = Search(disk);
  EXPECT_EQ(orsett::FormatTextReport(found.exact, TextPaths::Posix, &found.media),
            "twin1.flv\ntwin2.flv\n"
            "\n# same recording, other metadata\n"
            "rec.flv\nrec_yamdi.flv\tkeyframe index\n"
            "\n# incomplete copies\nfirst_half.flv\trec.flv\n");
  // Without media findings the text ends after the exact groups, with no empty section headings.
  EXPECT_EQ(orsett::FormatTextReport(found.exact, TextPaths::Posix), "twin1.flv\ntwin2.flv\n");
  std::string json = orsett::FormatJsonReport(found.exact, false, nullptr, nullptr, &found.media);
  EXPECT_EQ(json,
            "{\"groups\":[{\"kind\":\"exact\",\"paths\":[\"twin1.flv\",\"twin2.flv\"]},"
            "{\"kind\":\"media\",\"paths\":[\"rec.flv\",\"rec_yamdi.flv\"],"
            "\"keyframe_index\":[\"rec_yamdi.flv\"]}],"
            "\"incomplete\":[{\"kind\":\"media\",\"path\":\"first_half.flv\",\"complete\":"
            "\"rec.flv\"}],\"unreadable\":[]}\n");
  FileSizes sizes = SizesOfListed(disk.Listing());
  ReportSummary summary = SummarizeReport(found.exact, sizes, &found.media);
  EXPECT_EQ(summary.mediaGroups, 1u);
  EXPECT_EQ(summary.filesInMediaGroups, 2u);
  // What goes if each group keeps one file: twin2.flv from the exact pair, rec.flv because the
  // seekable rec_yamdi.flv is kept in its place, and the incomplete copy. The first path is thus
  // not always the one that stays.
  EXPECT_EQ(summary.bytesToGain, sizes["twin2.flv"] + sizes["rec.flv"] + sizes["first_half.flv"]);
}

}  // namespace
