// Verdicts on real ffmpeg files and on copies damaged here: cut, wiped, padded.
#include "flv_checker.h"

#include <gtest/gtest.h>

#include <set>

#include "flv_test_writer.h"

namespace {

// The list feeds both the parameterized suite and the test of the kept reader. The part of each
// name before its first dot becomes a test name, so those parts must differ and hold nothing but
// letters, digits and underscores.
const char* const kFixtures[] = {"h264_aac.flv",      "flv1_mp3.flv",     "audio_only.flv",
                                 "video_only.flv",    "offset_start.flv", "piped.flv",
                                 "keyframe_index.flv"};

// EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value. An
// empty result is reported here and then stops each fixture in SetUp.
Bytes LoadFixture(const std::string& name) {
  Bytes bytes = ReadFixture(TARVIC_TESTDATA_DIR, name);
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

// Checks the first size bytes in place, without copying them, which keeps the test that tries each
// length affordable. The size must not exceed the vector's.
CheckResult CheckPrefix(const Bytes& bytes, size_t size, int margin = 2) {
  MemorySource memory{bytes.data(), size};
  ByteSource source = MakeMemorySource(memory);
  CheckOptions options;
  options.durationMarginSeconds = margin;
  return CheckFlv(source, options);
}

CheckResult Check(const Bytes& bytes, int margin = 2) {
  return CheckPrefix(bytes, bytes.size(), margin);
}

std::string Describe(const CheckResult& result) {
  std::string text;
  for (const Finding& f : result.findings) {
    text +=
        std::to_string(f.offset) + " " + SeverityName(SeverityOf(f.kind)) + " " + f.message + "\n";
  }
  return text;
}

// Reads the 24-bit big-endian body size that follows the type byte: 00 01 2C gives 300. It
// excludes the 11 header bytes and the PreviousTagSize.
uint32_t DataSizeAt(const Bytes& bytes, uint64_t tag) {
  return (uint32_t(bytes[tag + 1]) << 16) | (bytes[tag + 2] << 8) | bytes[tag + 3];
}

class Fixture : public testing::TestWithParam<const char*> {
 protected:
  // The damage functions index the tags at a half and a third without checking, and subtract from
  // those offsets. More than 20 tags puts the third at index 7 or later, so there is always media
  // before the damage.
  void SetUp() override {
    bytes = LoadFixture(GetParam());
    ASSERT_GT(bytes.size(), 1000u);
    tags = TagOffsets(bytes);
    ASSERT_GT(tags.size(), 20u);
  }
  Bytes bytes;
  std::vector<uint64_t> tags;
};

// At margin 0 the option adds no slack, so the metadata must agree with the end of the stream as
// the checker works it out. The cases that cut at a boundary with margin 0 rely on this.
TEST_P(Fixture, IsSoundAtEveryMargin) {
  for (int margin : {0, 2, 10, 60}) {
    CheckResult result = Check(bytes, margin);
    EXPECT_EQ(result.exitCode, kExitSound) << "margin " << margin << "\n" << Describe(result);
  }
  CheckResult result = Check(bytes);
  EXPECT_TRUE(result.hasMetaData);
  EXPECT_GT(result.meta.duration, 1.5);
  EXPECT_GT(result.audio.tags + result.video.tags, 20u);
}

// Every possible cut: inside a structure it is truncated, on a boundary it is complete or
// incomplete.
TEST_P(Fixture, EveryCutIsJudged) {
  // A tag at 13 with a body of 300 gives 13 and 324. The next tag starts at 328, and a cut at 325
  // to 327 splits the PreviousTagSize.
  std::set<uint64_t> boundaries;
  for (uint64_t tag : tags) {
    boundaries.insert(tag);                                // after a PreviousTagSize
    boundaries.insert(tag + 11 + DataSizeAt(bytes, tag));  // after a tag body
  }
  // Size 9 holds the file header but not the PreviousTagSize after it, so it belongs to the last
  // branch, as truncated.
  for (size_t size = 0; size < bytes.size(); size++) {
    int code = CheckPrefix(bytes, size).exitCode;
    if (size < 9) {
      ASSERT_EQ(code, kExitNotFlv) << size;
    } else if (boundaries.count(size)) {
      // Which code a clean cut gives depends on what is left: no frames yet, too little for the
      // stated duration, or enough of it to lie within the margin.
      ASSERT_TRUE(code == kExitSound || code == kExitDurationMismatch || code == kExitNoMedia)
          << size << " gave " << code;
    } else {
      ASSERT_EQ(code, kExitTruncated) << size;
    }
  }
}

// The function gets the undamaged bytes with their tag offsets and returns a changed copy, so one
// case can't affect the next. The margin is in seconds.
struct Damage {
  const char* name;
  Bytes (*apply)(const Bytes& bytes, const std::vector<uint64_t>& tags);
  int expected;
  int margin;
};

Bytes CutInHeader(const Bytes& b, const std::vector<uint64_t>&) {
  return Bytes(b.begin(), b.begin() + 6);
}
// Keeps 6 of the 11 header bytes of the middle tag.
Bytes CutInTagHeader(const Bytes& b, const std::vector<uint64_t>& t) {
  return Bytes(b.begin(), b.begin() + t[t.size() / 2] + 6);
}
// Keeps the whole tag header and one body byte. The middle tag needs a body of at least two bytes,
// or the cut would land on a boundary.
Bytes CutInBody(const Bytes& b, const std::vector<uint64_t>& t) {
  return Bytes(b.begin(), b.begin() + t[t.size() / 2] + 12);
}
// Leaves one byte of the four that close the tag before the middle one.
Bytes CutInPreviousTagSize(const Bytes& b, const std::vector<uint64_t>& t) {
  return Bytes(b.begin(), b.begin() + t[t.size() / 2] - 3);
}
// A third of the way in, on a tag boundary: structurally whole, but far shorter than its metadata
// says.
Bytes CutAtBoundary(const Bytes& b, const std::vector<uint64_t>& t) {
  return Bytes(b.begin(), b.begin() + t[t.size() / 3]);
}
// Drops all four bytes of the PreviousTagSize. The file then ends right after a body, which counts
// as a boundary and not as truncation.
Bytes CutAtBoundaryAfterBody(const Bytes& b, const std::vector<uint64_t>& t) {
  return Bytes(b.begin(), b.begin() + t[t.size() / 3] - 4);
}
// Starts two bytes early, so the low half of the PreviousTagSize is wiped together with the tag
// header and what follows it.
Bytes ZeroedRange(const Bytes& b, const std::vector<uint64_t>& t) {
  Bytes out = b;
  for (uint64_t i = t[t.size() / 2] - 2; i < t[t.size() / 2] + 2000 && i < out.size(); i++)
    out[i] = 0;
  return out;
}
Bytes ZeroedTagHeader(const Bytes& b, const std::vector<uint64_t>& t) {
  Bytes out = b;
  for (uint64_t i = t[t.size() / 2]; i < t[t.size() / 2] + 11; i++) out[i] = 0;
  return out;
}
Bytes ZeroTail(const Bytes& b, const std::vector<uint64_t>&) {
  Bytes out = b;
  out.resize(out.size() + 65536, 0);
  return out;
}
// Seven zeros are too few for a tag header, yet they must be judged as damage and not as a header
// cut short.
Bytes ShortZeroTail(const Bytes& b, const std::vector<uint64_t>&) {
  Bytes out = b;
  out.resize(out.size() + 7, 0);
  return out;
}
// The fixed formula gives the same bytes in each run. The first is 11, which is none of the tag
// types 8, 9 and 18.
Bytes GarbageTail(const Bytes& b, const std::vector<uint64_t>&) {
  Bytes out = b;
  for (int i = 0; i < 300; i++) out.push_back(static_cast<uint8_t>(i * 37 + 11));
  return out;
}
// Flipping this bit of the low byte moves the size by 16 one way or the other, so it can't look
// like a size that merely leaves out the 11 header bytes.
Bytes BadPreviousTagSize(const Bytes& b, const std::vector<uint64_t>& t) {
  Bytes out = b;
  out[t[t.size() / 2] - 1] ^= 0x10;
  return out;
}
Bytes BadVersion(const Bytes& b, const std::vector<uint64_t>&) {
  Bytes out = b;
  out[3] = 2;
  return out;
}
// Copies from the first tag on, without a second file header. The structure stays whole and only
// the timestamps jump back.
Bytes SecondCopyAppended(const Bytes& b, const std::vector<uint64_t>& t) {
  Bytes out = b;
  out.insert(out.end(), b.begin() + t[0], b.end());
  return out;
}

// The margins isolate one fault per row. Boundary cuts use 0, since what a short clip loses could
// fit within two seconds. The repeated tags use 60, so that a duration mismatch, whose smaller
// code would win, stays out of the result.
const Damage kDamages[] = {
    {"cut inside the file header", CutInHeader, kExitNotFlv, 2},
    {"cut inside a tag header", CutInTagHeader, kExitTruncated, 2},
    {"cut inside a tag body", CutInBody, kExitTruncated, 2},
    {"cut inside a PreviousTagSize", CutInPreviousTagSize, kExitTruncated, 2},
    {"cut at a tag boundary", CutAtBoundary, kExitDurationMismatch, 0},
    {"cut right after a tag body", CutAtBoundaryAfterBody, kExitDurationMismatch, 0},
    {"zeros over a range", ZeroedRange, kExitDamaged, 2},
    {"zeros over a tag header", ZeroedTagHeader, kExitDamaged, 2},
    {"zero-filled tail", ZeroTail, kExitDamaged, 2},
    {"short zero-filled tail", ShortZeroTail, kExitDamaged, 2},
    {"garbage tail", GarbageTail, kExitDamaged, 2},
    {"PreviousTagSize changed", BadPreviousTagSize, kExitDamaged, 2},
    {"version changed", BadVersion, kExitNotFlv, 2},
    {"tags repeated from the start", SecondCopyAppended, kExitBackwards, 60},
};

TEST_P(Fixture, DamagedCopiesGiveTheirCodes) {
  for (const Damage& damage : kDamages) {
    CheckResult result = Check(damage.apply(bytes, tags), damage.margin);
    EXPECT_EQ(result.exitCode, damage.expected) << damage.name << "\n" << Describe(result);
  }
}

INSTANTIATE_TEST_SUITE_P(Real, Fixture, testing::ValuesIn(kFixtures),
                         [](const testing::TestParamInfo<const char*>& i) {
                           // Test names can't contain a dot, so h264_aac.flv becomes h264_aac.
                           std::string name = i.param;
                           return name.substr(0, name.find('.'));
                         });

// One reader kept across files of every size, whole and cut, as each worker of a run keeps it:
// the verdicts and findings are those of a fresh reader for each file.
TEST(FixtureChecks, AReaderKeptAcrossFilesJudgesEachAlone) {
  // Declared outside the loops so that its buffer still holds the previous file. The second round
  // makes the first fixture follow another file too.
  BufferedReader kept;
  for (int round = 0; round < 2; round++) {
    for (const char* name : kFixtures) {
      Bytes bytes = LoadFixture(name);
      // The order goes from large to small and back up, so leftovers of a longer file would show
      // in a shorter one.
      for (size_t size : {bytes.size(), bytes.size() / 2, size_t{20}, bytes.size() - 1}) {
        CheckResult fresh = CheckPrefix(bytes, size);
        MemorySource memory{bytes.data(), size};
        ByteSource source = MakeMemorySource(memory);
        CheckResult reused = CheckFlv(source, CheckOptions(), &kept);
        EXPECT_EQ(reused.exitCode, fresh.exitCode) << name << " " << size;
        // ASSERT, because the loop below indexes both lists by the length of one.
        ASSERT_EQ(reused.findings.size(), fresh.findings.size()) << name << " " << size;
        for (size_t i = 0; i < fresh.findings.size(); i++) {
          EXPECT_EQ(reused.findings[i].message, fresh.findings[i].message) << name << " " << size;
          EXPECT_EQ(reused.findings[i].offset, fresh.findings[i].offset) << name << " " << size;
        }
      }
    }
  }
}

}  // namespace
