// The tag walk on a real ffmpeg file and on synthetic ones that end or break in each way it names.
#include "flv_tags.h"

#include <gtest/gtest.h>

#include "flv_test_writer.h"

namespace {

// Runs the FLV header reader, tag walk and media head parser over bytes held in memory and
// compares their results with known answers. Opened links the bytes to a memory source and that
// source to a buffered reader; it keeps a pointer into the bytes, so they must outlive it.
// WalkToEnd reads the header, starts the walk at the data offset found there and collects tags
// until a status other than kTag comes back. The damaged files and the media heads are table rows,
// whose names appear in the failure message.
struct Opened {
  explicit Opened(const Bytes& bytes, size_t capacity = kReaderBufferSize)
      : memory{bytes.data(), bytes.size()} {
    source = MakeMemorySource(memory);
    InitReader(reader, source, capacity);
  }
  MemorySource memory;
  ByteSource source;
  BufferedReader reader;
};

// Every status the walk ended with, and the tags it gave before.
TagWalkStatus WalkToEnd(Opened& opened, std::vector<FlvTag>* tags, TagWalker* walker) {
  FlvHeader header;
  EXPECT_EQ(ReadFlvHeader(opened.reader, &header), FlvHeaderStatus::kOk);
  // The walk starts at the data offset, not at the first tag: the four bytes of the first
  // PreviousTagSize are its to read and judge.
  StartTagWalk(*walker, opened.reader, header.dataOffset);
  for (;;) {
    FlvTag tag;
    TagWalkStatus status = NextTag(*walker, &tag);
    // The final call adds nothing to tags, so a tag whose header or body is cut is not counted.
    if (status != TagWalkStatus::kTag) return status;
    tags->push_back(tag);
  }
}

// A fatal gtest assertion needs a void function, so a missing fixture is only recorded here and
// the caller goes on with empty bytes.
Bytes LoadFixture(const std::string& name) {
  Bytes bytes = ReadFixture(TARVIC_TESTDATA_DIR, name);
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

TEST(FlvTags, WalksARealFileAndReadsEveryBodyInChunksThroughASmallBuffer) {
  Bytes bytes = LoadFixture("h264_aac.flv");
  Opened opened(bytes, 256);
  TagWalker walker;
  std::vector<FlvTag> tags;
  ASSERT_EQ(WalkToEnd(opened, &tags, &walker), TagWalkStatus::kEnd);
  // The expected offsets come from a plain pass over the declared sizes, independent of the reader
  // and walker under test.
  std::vector<uint64_t> expected = TagOffsets(bytes);
  ASSERT_EQ(tags.size(), expected.size());
  bool sawAvcConfiguration = false;
  bool sawAacConfiguration = false;
  for (size_t i = 0; i < tags.size(); i++) {
    EXPECT_EQ(tags[i].offset, expected[i]);
    EXPECT_EQ(tags[i].dataOffset, expected[i] + kFlvTagHeaderSize);
    const FlvMediaHead& media = tags[i].media;
    if (tags[i].type == kFlvVideoTag) {
      EXPECT_EQ(media.codec, kFlvH264Codec);
      EXPECT_TRUE(CarriesNalUnits(media));
      // One byte for frame type and codec, one for the packet type and three for the composition
      // time.
      EXPECT_EQ(media.payloadOffset, 5u);
      sawAvcConfiguration |= media.isConfiguration && media.packetType == kFlvAvcSequenceHeader;
    }
    if (tags[i].type == kFlvAudioTag) {
      EXPECT_EQ(media.codec, kFlvAacFormat);
      sawAacConfiguration |= media.isConfiguration;
    }
  }
  EXPECT_TRUE(sawAvcConfiguration);
  EXPECT_TRUE(sawAacConfiguration);

  // The bodies come back, chunk by chunk, exactly as they are in the file: the walk and the
  // body reads share one buffer and one pass.
  Opened again(bytes, 256);
  // The same walker is started afresh on the second reader. The header is not read this time, so
  // the data offset is given directly as 9.
  StartTagWalk(walker, again.reader, 9);
  FlvTag tag;
  uint64_t bodyBytes = 0;
  while (NextTag(walker, &tag) == TagWalkStatus::kTag) {
    for (uint64_t offset = tag.dataOffset; offset < TagBodyEnd(tag);) {
      size_t available = 0;
      const uint8_t* chunk = PeekTagBody(walker, tag, offset, &available);
      ASSERT_NE(chunk, nullptr);
      // An empty chunk would leave offset where it is and the loop would never end, so this has to
      // stop the test.
      ASSERT_GT(available, 0u);
      ASSERT_LE(offset + available, TagBodyEnd(tag));
      ASSERT_TRUE(std::equal(chunk, chunk + available, bytes.begin() + static_cast<long>(offset)));
      offset += available;
      bodyBytes += available;
    }
  }
  // Guards against a loop that passes because it saw few or no bodies.
  EXPECT_GT(bodyBytes, bytes.size() / 2);
  // Each refill reads up to 256 bytes: a single pass needs about size / 256 of them.
  EXPECT_LE(again.reader.refills, bytes.size() / 256 + tags.size() / 4 + 4);
  uint8_t first[2];
  EXPECT_TRUE(ReadTagBody(walker, tag, tag.dataOffset, first, 2));
  // Two bytes from the last body byte would take one byte of the PreviousTagSize that follows, so
  // the read must be refused.
  EXPECT_FALSE(ReadTagBody(walker, tag, TagBodyEnd(tag) - 1, first, 2)) << "past the body's end";
}

// The rows below rely on this layout: 13 bytes of header and first size, a tag of 11 + 40 bytes at
// 13, its size field at 64, a tag of 11 + 60 bytes at 68, its size field at 139, and the end at
// 143. Changing a body size moves their fixed offsets.
Bytes TwoTags() {
  Bytes file;
  AppendFlvHeader(file);
  AppendTag(file, kFlvAudioTag, 0, AacBody(1, 40));
  AppendTag(file, kFlvVideoTag, 40, AvcBody(true, 1, 60));
  return file;
}

struct Ending {
  const char* name;
  Bytes (*make)();
  TagWalkStatus status;
  size_t tags;
};

const Ending kEndings[] = {
    {"whole", [] { return TwoTags(); }, TagWalkStatus::kEnd, 2},
    {"without the last PreviousTagSize",
     [] {
       Bytes f = TwoTags();
       f.resize(f.size() - 4);
       return f;
     },
     TagWalkStatus::kEndAfterBody, 2},
    {"cut inside a PreviousTagSize",
     [] {
       Bytes f = TwoTags();
       f.resize(f.size() - 2);
       return f;
     },
     TagWalkStatus::kTruncatedPreviousTagSize, 2},
    {"cut inside a body",
     [] {
       Bytes f = TwoTags();
       // Takes off the last size field and 6 body bytes, leaving 54 of the 60 declared.
       f.resize(f.size() - 10);
       return f;
     },
     TagWalkStatus::kTruncatedTagBody, 1},
    {"cut inside a header",
     [] {
       Bytes f = TwoTags();
       // Keeps the first tag with its size field, then 5 of the 11 bytes of the second header.
       f.resize(13 + 51 + 4 + 5);
       return f;
     },
     TagWalkStatus::kTruncatedTagHeader, 1},
    {"a zero tail",
     [] {
       Bytes f = TwoTags();
       // Six bytes are too few for a tag header; being all zero sets this ending apart from the
       // junk tail below.
       f.insert(f.end(), 6, 0);
       return f;
     },
     TagWalkStatus::kZeroTail, 2},
    {"a junk tail",
     [] {
       Bytes f = TwoTags();
       f.insert(f.end(), 6, 0xEE);
       return f;
     },
     TagWalkStatus::kTrailingBytes, 2},
    {"a zeroed header",
     [] {
       Bytes f = TwoTags();
       // Exactly the 11 header bytes of the second tag, from 68 to 78; its body stays as it was.
       std::fill(f.begin() + 68, f.begin() + 79, 0);
       return f;
     },
     TagWalkStatus::kZeroTagHeader, 1},
    {"an unknown type",
     [] {
       Bytes f = TwoTags();
       f[68] = 7;
       return f;
     },
     TagWalkStatus::kUnknownTagType, 1},
    {"a broken PreviousTagSize",
     [] {
       Bytes f = TwoTags();
       // The low byte of the first size field goes from 51 to 35, which matches neither the whole
       // tag (51) nor the body alone (40), the other count the walk accepts.
       f[64 + 3] ^= 0x10;
       return f;
     },
     TagWalkStatus::kPreviousTagSizeMismatch, 1},
};

TEST(FlvTags, EachEndingIsNamed) {
  for (const Ending& ending : kEndings) {
    Bytes bytes = ending.make();
    Opened opened(bytes);
    TagWalker walker;
    std::vector<FlvTag> tags;
    EXPECT_EQ(WalkToEnd(opened, &tags, &walker), ending.status) << ending.name;
    EXPECT_EQ(tags.size(), ending.tags) << ending.name;
  }
}

TEST(FlvTags, NotesTheFirstSizeAndABodyOnlyRule) {
  Bytes file;
  AppendFlvHeader(file, kFlagsAudio, 1, 9, 77);
  AppendTagWithoutPreviousTagSize(file, kFlvAudioTag, 0, Mp3Body(30));
  AppendBigEndian(file, 30, 4);  // the body alone
  Opened opened(file);
  TagWalker walker;
  StartTagWalk(walker, opened.reader, 9);
  FlvTag tag;
  ASSERT_EQ(NextTag(walker, &tag), TagWalkStatus::kTag);
  EXPECT_EQ(walker.notes, unsigned(kNoteFirstPreviousTagSizeNotZero));
  EXPECT_EQ(walker.previousTagSize, 77u);
  EXPECT_EQ(NextTag(walker, &tag), TagWalkStatus::kEnd);
  // The notes belong to the latest call: the one about the first size is gone, and the 30 written
  // in place of 41 gives this one.
  EXPECT_EQ(walker.notes, unsigned(kNoteSizesCountBodyOnly));
  EXPECT_TRUE(walker.sizesCountBodyOnly);
}

struct HeadCase {
  const char* name;
  uint8_t type;
  Bytes head;
  int64_t codec;
  int packetType;
  bool configuration;
  int32_t composition;
  uint32_t payloadOffset;
};

// A packet type of -1 marks formats that have none. The negative composition time is a signed
// 24-bit value: FF FF D8 is 0xFFFFD8 - 0x1000000 = -40. In the hvc1 rows the data starts at 5,
// after the first byte and the four-character code, or at 8 when three composition bytes follow.
const HeadCase kHeads[] = {
    {"AAC frame", kFlvAudioTag, {0xAF, 1, 9}, kFlvAacFormat, 1, false, 0, 2},
    {"AAC configuration", kFlvAudioTag, {0xAF, 0, 0x12, 0x10}, kFlvAacFormat, 0, true, 0, 2},
    {"MP3", kFlvAudioTag, {0x2F, 0xFF}, 2, -1, false, 0, 1},
    {"AVC frame, negative composition",
     kFlvVideoTag,
     {0x27, 1, 0xFF, 0xFF, 0xD8, 0, 0, 0},
     7,
     1,
     false,
     -40,
     5},
    {"AVC configuration", kFlvVideoTag, {0x17, 0, 0, 0, 0, 1, 0x64}, 7, 0, true, 0, 5},
    {"Sorenson", kFlvVideoTag, {0x22, 0, 0}, 2, -1, false, 0, 1},
    {"hvc1 coded frames",
     kFlvVideoTag,
     {0x91, 'h', 'v', 'c', '1', 0, 0, 80},
     kFlvFourCcCodec | kFourCcHvc1,
     1,
     false,
     80,
     8},
    {"hvc1 coded frames X",
     kFlvVideoTag,
     {0xA3, 'h', 'v', 'c', '1', 0, 0, 0},
     kFlvFourCcCodec | kFourCcHvc1,
     3,
     false,
     0,
     5},
    {"hvc1 sequence start",
     kFlvVideoTag,
     {0x90, 'h', 'v', 'c', '1', 1, 2, 3},
     kFlvFourCcCodec | kFourCcHvc1,
     0,
     true,
     0,
     5},
};

TEST(FlvTags, MediaHeadsSayCodecPacketAndWhereTheDataStarts) {
  for (const HeadCase& c : kHeads) {
    size_t size = c.head.size() < 8 ? c.head.size() : 8;
    FlvMediaHead media = ReadMediaHead(c.type, c.head.data(), size, 100);
    EXPECT_EQ(media.codec, c.codec) << c.name;
    EXPECT_EQ(media.packetType, c.packetType) << c.name;
    EXPECT_EQ(media.isConfiguration, c.configuration) << c.name;
    EXPECT_EQ(media.compositionTime, c.composition) << c.name;
    EXPECT_EQ(media.payloadOffset, c.payloadOffset) << c.name;
  }
}

TEST(FlvTags, HeaderStatuses) {
  struct Case {
    Bytes bytes;
    FlvHeaderStatus status;
  } cases[] = {
      {{'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0, 0, 0, 0}, FlvHeaderStatus::kOk},
      {{'F', 'L', 'V', 1}, FlvHeaderStatus::kTooShort},
      {{'F', 'L', 'W', 1, 5, 0, 0, 0, 9}, FlvHeaderStatus::kNoSignature},
      {{'F', 'L', 'V', 2, 5, 0, 0, 0, 9}, FlvHeaderStatus::kBadVersion},
      {{'F', 'L', 'V', 1, 5, 0, 0, 0, 99}, FlvHeaderStatus::kDataOffsetOutside},
  };
  for (const Case& c : cases) {
    Opened opened(c.bytes, 64);
    FlvHeader header;
    EXPECT_EQ(ReadFlvHeader(opened.reader, &header), c.status);
  }
}

}  // namespace
