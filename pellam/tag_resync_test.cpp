// The resynchronising search and the repair walk over it, on synthetic files with damage put in.
#include "tag_resync.h"

#include <gtest/gtest.h>

#include "flv/flv_test_writer.h"
#include "tag_list.h"

namespace {

// Header, then audio frames at 23 ms steps; offsets of the tags in *offsets.
Bytes AudioFile(int frames, std::vector<uint64_t>* offsets, uint32_t start = 0) {
  Bytes file;
  AppendFlvHeader(file, kFlagsAudio);
  for (int i = 0; i < frames; i++) {
    offsets->push_back(file.size());
    AppendTag(file, 8, start + uint32_t(i) * 23, Mp3Body(40 + i));
  }
  return file;
}

struct Found {
  ResumeSearch search;
  ResumePlace place;
};

Found Search(const Bytes& file, uint64_t from, uint32_t lastTimestamp) {
  MemorySource memory{file.data(), file.size()};
  ByteSource source = MakeMemorySource(memory);
  BufferedReader scan;
  BufferedReader probe;
  InitReader(scan, source, 128 << 10);
  InitReader(probe, source, kJumpReadSize);
  Found found;
  found.search = FindResumePlace(scan, probe, from, lastTimestamp, &found.place);
  return found;
}

TEST(ResumeSearch, FindsTheNextTagThatItsSizeAndTheNextTagConfirm) {
  std::vector<uint64_t> offsets;
  Bytes file = AudioFile(6, &offsets);
  // From inside the second tag's body: the third tag is the next place.
  Found found = Search(file, offsets[1] + 5, 23);
  ASSERT_EQ(found.search, ResumeSearch::kFound);
  EXPECT_EQ(found.place.offset, offsets[2]);
  EXPECT_FALSE(found.place.newSegment);
}

TEST(ResumeSearch, PassesOverAHeaderThatItsPreviousTagSizeDenies) {
  std::vector<uint64_t> offsets;
  Bytes file = AudioFile(6, &offsets);
  // The third tag's PreviousTagSize broken: the fourth is the first place both tests confirm.
  uint64_t size = offsets[3] - 4;
  file[size + 3] ^= 0x01;
  Found found = Search(file, offsets[1] + 5, 23);
  ASSERT_EQ(found.search, ResumeSearch::kFound);
  EXPECT_EQ(found.place.offset, offsets[3]);
}

TEST(ResumeSearch, TakesATimeNearTheLastOneOrNearZeroOnly) {
  std::vector<uint64_t> offsets;
  Bytes file = AudioFile(6, &offsets, 50u * 60 * 1000);  // 50 minutes in
  EXPECT_EQ(Search(file, offsets[1] + 5, 50u * 60 * 1000).search, ResumeSearch::kFound);
  EXPECT_EQ(Search(file, offsets[1] + 5, 10u).search, ResumeSearch::kNotFound)
      << "40 minutes away from the last good time, and not near 0";
  std::vector<uint64_t> early;
  Bytes restart = AudioFile(6, &early, 100);
  EXPECT_EQ(Search(restart, early[1] + 5, 50u * 60 * 1000).search, ResumeSearch::kFound)
      << "a restart near 0";
}

TEST(ResumeSearch, ASecondFileHeaderStartsANewSegment) {
  std::vector<uint64_t> first;
  Bytes file = AudioFile(3, &first);
  file.resize(file.size() - 30);  // the last tag cut short
  uint64_t glued = file.size();
  std::vector<uint64_t> second;
  Bytes again = AudioFile(3, &second);
  file.insert(file.end(), again.begin(), again.end());
  Found found = Search(file, first[2] + 1, 46);
  ASSERT_EQ(found.search, ResumeSearch::kFound);
  EXPECT_TRUE(found.place.newSegment);
  EXPECT_EQ(found.place.fileHeader, glued);
  EXPECT_EQ(found.place.offset, glued + second[0]);
}

TEST(ResumeSearch, NothingInJunkOrZeros) {
  Bytes junk;
  AppendFlvHeader(junk, kFlagsAudio);
  for (int i = 0; i < 5000; i++) junk.push_back(uint8_t(i * 37 + (i >> 3)));
  junk.insert(junk.end(), 3000, 0);
  EXPECT_EQ(Search(junk, 13, 0).search, ResumeSearch::kNotFound);
}

// The repair walk: the tags on both sides of junk, the junk counted as bytes, one resume point.
TEST(ResyncWalk, GoesOnAfterJunkAndCountsItsBytes) {
  std::vector<uint64_t> offsets;
  Bytes file = AudioFile(8, &offsets);
  Bytes junk(777, 0xE7);
  file.insert(file.begin() + offsets[4], junk.begin(), junk.end());
  MemorySource memory{file.data(), file.size()};
  ByteSource source = MakeMemorySource(memory);
  TagList plain = ListTags(source);
  EXPECT_EQ(plain.tags.size(), 4u) << "without resync the walk ends at the junk";
  TagList list = ListTags(source, true);
  ASSERT_EQ(list.tags.size(), 8u);
  EXPECT_EQ(list.bytesUnreadable, junk.size());
  ASSERT_EQ(list.resumes.size(), 1u);
  EXPECT_EQ(list.resumes[0].index, 4u);
  EXPECT_EQ(list.resumes[0].offset, offsets[4] + junk.size());
  EXPECT_TRUE(list.tags[4].resumed);
  for (const TagRecord& tag : list.tags) EXPECT_FALSE(tag.broken);
}

TEST(ResyncWalk, ATagWhoseSizeBrokeIsHandedOutBrokenAndTheWalkGoesOn) {
  std::vector<uint64_t> offsets;
  Bytes file = AudioFile(8, &offsets);
  file[offsets[3] + 3] ^= 0x10;  // its dataSize 16 bytes off
  MemorySource memory{file.data(), file.size()};
  ByteSource source = MakeMemorySource(memory);
  TagList list = ListTags(source, true);
  ASSERT_EQ(list.tags.size(), 8u);
  EXPECT_TRUE(list.tags[3].broken);
  EXPECT_TRUE(list.tags[4].resumed);
  EXPECT_EQ(list.tags[4].offset, offsets[4]);
  EXPECT_EQ(list.bytesUnreadable, 0u) << "its bytes are the broken tag's";

  // Only the PreviousTagSize broke: every tag is whole, nothing is lost.
  Bytes sizeOnly = AudioFile(8, &offsets);
  sizeOnly[offsets[5] - 2] ^= 0x40;
  MemorySource memory2{sizeOnly.data(), sizeOnly.size()};
  ByteSource source2 = MakeMemorySource(memory2);
  TagList whole = ListTags(source2, true);
  ASSERT_EQ(whole.tags.size(), 8u);
  for (const TagRecord& tag : whole.tags) {
    EXPECT_FALSE(tag.broken);
    EXPECT_FALSE(tag.resumed);
  }
}

}  // namespace
