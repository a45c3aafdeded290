// The NAL walk and the zero-run search on hand-made frames, fed whole and in small chunks.
#include "frame_walk.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A NAL unit of the given size with no zero byte, or with a zero run of runLength at runAt.
Bytes Unit(size_t size, size_t runAt = 0, size_t runLength = 0) {
  // The filler stays between 1 and 250 (1, 14, 27, ...), so the zeros in a unit are the ones asked
  // for and a run's length is exactly runLength, with nonzero neighbours. A run that would pass
  // the unit's end is clipped to it.
  Bytes unit(size);
  for (size_t i = 0; i < size; i++) unit[i] = static_cast<uint8_t>(1 + (i * 13) % 250);
  for (size_t i = runAt; i < runAt + runLength && i < size; i++) unit[i] = 0;
  return unit;
}

// Writes the length most significant byte first: 300 in four bytes is 00 00 01 2C. The size must
// fit lengthSize, as higher bytes are dropped silently; 255 is the most a one-byte field can hold.
void AppendUnit(Bytes& frame, const Bytes& unit, int lengthSize) {
  for (int shift = (lengthSize - 1) * 8; shift >= 0; shift -= 8)
    frame.push_back(static_cast<uint8_t>(unit.size() >> shift));
  frame.insert(frame.end(), unit.begin(), unit.end());
}

// Base stands for the payload's file offset. It is not 0 by default, so a finding reported
// relative to the frame instead of the file would fail the offset checks.
std::vector<FrameDamage> Scan(const Bytes& frame, int lengthSize, size_t chunk,
                              uint64_t base = 1000) {
  std::vector<FrameDamage> found;
  FrameScan scan;
  scan.context = &found;
  // The report is a plain function pointer, so the lambda can capture nothing and reaches the
  // vector through context. Both are set before StartFrameScan, so the findings also depend on the
  // start leaving them in place.
  scan.report = [](void* context, const FrameDamage& damage) {
    static_cast<std::vector<FrameDamage>*>(context)->push_back(damage);
  };
  StartFrameScan(scan, lengthSize, base, base + frame.size());
  for (size_t i = 0; i < frame.size(); i += chunk) {
    FeedFrameScan(scan, frame.data() + i, std::min(chunk, frame.size() - i));
  }
  FinishFrameScan(scan);
  return found;
}

// The same frame handed over whole, as the checker does when its buffer holds all of it.
std::vector<FrameDamage> ScanWhole(const Bytes& frame, int lengthSize, uint64_t base = 1000) {
  std::vector<FrameDamage> found;
  FrameScan scan;
  scan.context = &found;
  scan.report = [](void* context, const FrameDamage& damage) {
    static_cast<std::vector<FrameDamage>*>(context)->push_back(damage);
  };
  StartFrameScan(scan, lengthSize, base, base + frame.size());
  // No FinishFrameScan here, unlike in Scan: ScanWholeFrame finishes the scan itself.
  ScanWholeFrame(scan, frame.data(), frame.size());
  return found;
}

void ExpectSameDamages(const std::vector<FrameDamage>& whole,
                       const std::vector<FrameDamage>& chunked, const char* name) {
  // Guards the indexing of chunked below. A fatal assertion leaves only this helper, so the
  // calling test goes on with its next frame.
  ASSERT_EQ(whole.size(), chunked.size()) << name;
  for (size_t i = 0; i < whole.size(); i++) {
    EXPECT_EQ(whole[i].kind, chunked[i].kind) << name << ", damage " << i;
    EXPECT_EQ(whole[i].offset, chunked[i].offset) << name << ", damage " << i;
    EXPECT_EQ(whole[i].length, chunked[i].length) << name << ", damage " << i;
    EXPECT_EQ(whole[i].left, chunked[i].left) << name << ", damage " << i;
  }
}

// One row of the table. With damages 0 the last three fields are not looked at; with more than
// one, they describe the first finding.
struct FrameCase {
  const char* name;
  int lengthSize;
  Bytes frame;
  size_t damages;
  FrameDamage::Kind kind;
  uint64_t offset;  // from the frame start
  uint64_t length;
};

// The tail follows the last unit as raw bytes with no length field of its own, which makes padding
// or a field cut short by the frame's end.
Bytes Frame(std::initializer_list<Bytes> units, int lengthSize, Bytes tail = {}) {
  Bytes frame;
  for (const Bytes& unit : units) AppendUnit(frame, unit, lengthSize);
  frame.insert(frame.end(), tail.begin(), tail.end());
  return frame;
}

// Drops bytes from the end while the length fields keep their old values, so the last unit claims
// more than is left. Drop must not exceed the frame's size, or the unsigned subtraction wraps.
Bytes Cut(Bytes frame, size_t drop) {
  frame.resize(frame.size() - drop);
  return frame;
}

// Offsets count the length fields: 304 + 4 + 100 is a 300-byte unit with its field, the next
// field, then 100 bytes into that unit. A run that goes on over a zeroed field also takes in the
// leading zeros of the next real one: 80 + 4 + 3, as a length of 50 is 00 00 00 32. In the frame
// cut by 1, the field at 104 gives 100 with 99 bytes left. A field cut by the end counts as broken
// only if the bytes present are not all zero: 00 01 is reported, 00 00 00 is not.
const FrameCase kCases[] = {
    {"sound units", 4, Frame({Unit(300), Unit(5), Unit(2000)}, 4), 0, FrameDamage::kZeroRun, 0, 0},
    {"a run of 64 zeros", 4, Frame({Unit(300), Unit(500, 100, 64)}, 4), 1, FrameDamage::kZeroRun,
     304 + 4 + 100, 64},
    {"a run of 63 zeros", 4, Frame({Unit(300), Unit(500, 100, 63)}, 4), 0, FrameDamage::kZeroRun, 0,
     0},
    {"a run of 4096 zeros", 4, Frame({Unit(9000, 333, 4096)}, 4), 1, FrameDamage::kZeroRun, 4 + 333,
     4096},
    {"zeros to the end of a unit, then a real length field: padding", 4,
     Frame({Unit(200, 120, 80), Unit(50)}, 4), 0, FrameDamage::kZeroRun, 0, 0},
    {"80 zeros at the end of the last unit, as a converter leaves them", 4,
     Frame({Unit(300), Unit(200, 120, 80)}, 4), 0, FrameDamage::kZeroRun, 0, 0},
    {"zeros to the end of a unit, on over a zeroed length field", 4,
     Frame({Unit(200, 120, 80), Unit(0), Unit(50)}, 4), 1, FrameDamage::kZeroRun, 4 + 120,
     80 + 4 + 3},
    {"zeros from inside a unit over the next length field into the next unit", 4,
     [] {
       // Zeroes bytes 124 to 247, a run of 124, wiping out the second length field. The walk then
       // reads zeros as empty units until byte 248, where the filler 21, 34, 47, 60 is taken for a
       // length far past the frame's end: the second damage.
       Bytes frame = Frame({Unit(200), Unit(300)}, 4);
       std::fill(frame.begin() + 4 + 120, frame.begin() + 4 + 200 + 4 + 40, 0);
       return frame;
     }(),
     2, FrameDamage::kZeroRun, 4 + 120, 80 + 44},
    {"40 zeros at the end of one unit, a length field, 40 at the start of the next", 4,
     Frame({Unit(200, 160, 40), Unit(200, 0, 40)}, 4), 0, FrameDamage::kZeroRun, 0, 0},
    {"zeros from inside the last unit to the frame's end", 4,
     Frame({Unit(100, 70, 30)}, 4, Bytes(40, 0)), 0, FrameDamage::kZeroRun, 0, 0},
    {"zeros from inside a unit over zeroed length fields, then a unit", 4,
     Frame({Unit(100, 40, 60), Unit(0), Unit(0), Unit(20)}, 4), 1, FrameDamage::kZeroRun, 4 + 40,
     60 + 8 + 3},
    {"zero padding alone, then a unit", 4,
     Frame({Unit(100), Unit(0), Unit(0), Unit(0), Unit(0), Unit(0), Unit(0), Unit(0), Unit(0),
            Unit(0), Unit(0), Unit(0), Unit(0), Unit(0), Unit(0), Unit(0), Unit(0), Unit(0),
            Unit(50, 0, 10)},
           4),
     0, FrameDamage::kZeroRun, 0, 0},
    {"a length past the end", 4, Cut(Frame({Unit(100), Unit(100)}, 4), 1), 1,
     FrameDamage::kLengthPastFrame, 104, 100},
    {"zero padding after the last unit", 4, Frame({Unit(100)}, 4, Bytes(203, 0)), 0,
     FrameDamage::kZeroRun, 0, 0},
    {"zero-length units", 2, Frame({Unit(0), Unit(70), Unit(0)}, 2), 0, FrameDamage::kZeroRun, 0,
     0},
    {"a cut length field", 4, Frame({Unit(100)}, 4, {0, 1}), 1, FrameDamage::kLengthPastFrame, 104,
     1},
    {"one-byte lengths", 1, Frame({Unit(200), Unit(255, 10, 70)}, 1), 1, FrameDamage::kZeroRun,
     201 + 1 + 10, 70},
    {"zero runs only: 100 zeros", 0, Unit(1000, 500, 100), 1, FrameDamage::kZeroRun, 500, 100},
    {"zero runs only: 63 zeros", 0, Unit(1000, 500, 63), 0, FrameDamage::kZeroRun, 0, 0},
    {"zero runs only: 100 zeros at the end", 0, Unit(1000, 900, 100), 0, FrameDamage::kZeroRun, 0,
     0},
    {"a length past the end after zero-length units", 2,
     Cut(Frame({Unit(0), Unit(40), Unit(0), Unit(90)}, 2), 5), 1, FrameDamage::kLengthPastFrame,
     2 + 42 + 2, 90},
    {"a cut one-byte-short field", 4, Frame({Unit(60)}, 4, {0, 0, 0}), 0, FrameDamage::kZeroRun, 0,
     0},
    {"a broken length in the last field", 4, Frame({Unit(40)}, 4, {0, 0, 9, 9}), 1,
     FrameDamage::kLengthPastFrame, 44, 0x909},
};

TEST(FrameWalk, FindsZeroRunsAndBrokenLengthsWhateverTheChunks) {
  for (const FrameCase& c : kCases) {
    // Chunks of 1 split every length field, 7 and 33 cut fields and runs at shifting places, and 1
    // << 20 is larger than any frame here, so it feeds the frame in one call.
    for (size_t chunk : {size_t(1), size_t(7), size_t(33), size_t(1) << 20}) {
      std::vector<FrameDamage> found = Scan(c.frame, c.lengthSize, chunk);
      ASSERT_EQ(found.size(), c.damages) << c.name << ", chunks of " << chunk;
      // A frame without damage has no found[0] to compare.
      if (c.damages == 0) continue;
      EXPECT_EQ(found[0].kind, c.kind) << c.name;
      EXPECT_EQ(found[0].offset, 1000 + c.offset) << c.name << ", chunks of " << chunk;
      EXPECT_EQ(found[0].length, c.length) << c.name << ", chunks of " << chunk;
    }
    // Compares every finding and its left value, where the table covers only the first finding and
    // holds no left.
    ExpectSameDamages(ScanWhole(c.frame, c.lengthSize), Scan(c.frame, c.lengthSize, 7), c.name);
  }
}

// Whole frames skip the byte-by-byte walk unless a byte at 63 mod 64 and a 32-byte block beside it
// are zero: the findings must not change with where the frame lies (the probes are aligned on the
// file offset, so every offset in a 64-byte line is tried) or what it holds.
TEST(FrameWalk, AWholeFrameFindsWhatTheChunkedWalkFinds) {
  // No expected findings are listed: the chunked walk is the reference. Several frames sit on
  // either side of the limit, such as 40 zeros plus a tail of 24 or of 23, making 64 or 63.
  const Bytes frames[] = {
      Frame({Unit(100, 0, 64)}, 4),
      Frame({Unit(100, 36, 64), Unit(30)}, 4),
      Frame({Unit(130, 66, 64)}, 4),
      Frame({Unit(100, 37, 63), Unit(30)}, 4),
      Frame({Unit(100, 60, 40)}, 4, Bytes(24, 0)),
      Frame({Unit(100, 60, 40)}, 4, Bytes(23, 0)),
      Frame({Unit(50), Unit(70, 10, 65), Unit(200, 0, 100)}, 2),
      Cut(Frame({Unit(50, 0, 64), Unit(300)}, 4), 10),
      Frame({Unit(90)}, 1, {0, 0, 0, 0, 7}),
      // Runs just long enough, just too short, and blocks of zeros too short to matter.
      Frame({Unit(300, 101, 64), Unit(40)}, 4),
      Frame({Unit(300, 131, 64), Unit(40)}, 4),
      Frame({Unit(300, 100, 63), Unit(200, 17, 63)}, 4),
      Frame({Unit(300, 100, 32), Unit(200, 17, 40), Unit(200, 140, 60)}, 4),
      Frame({Unit(64, 0, 64)}, 4),
      Frame({Unit(65, 1, 64)}, 4),
      Frame({Unit(200, 100, 40), Unit(0), Unit(200, 0, 20)}, 4),
      Frame({Unit(200, 160, 28), Unit(200)}, 4, Bytes(0)),
  };
  for (const Bytes& frame : frames) {
    // Most frames are thus also read with a length size they were not built with, so filler is
    // taken for lengths and both walks must agree on the broken ones too.
    for (int lengthSize : {0, 1, 2, 4}) {
      for (uint64_t base = 1000; base < 1000 + 64; base++) {
        ExpectSameDamages(ScanWhole(frame, lengthSize, base), Scan(frame, lengthSize, 5, base),
                          "a whole frame");
      }
    }
  }
  // The table's frames were compared at base 1000 alone above; here they go through every
  // alignment.
  for (const FrameCase& c : kCases) {
    for (uint64_t base = 1000; base < 1000 + 64; base++) {
      ExpectSameDamages(ScanWhole(c.frame, c.lengthSize, base),
                        Scan(c.frame, c.lengthSize, 7, base), c.name);
    }
  }
}

// A run of 64 found by the whole-frame walk wherever it starts in a 64-byte line and in the eight
// lines probed at a time: the probes must never let one through.
TEST(FrameWalk, AWholeFrameFindsEveryRunOf64WhereverItLies) {
  for (size_t step = 0; step < 128; step++) {
    // A step of 9 shares no factor with 64 or 512, so the 128 starts all differ within eight lines
    // and meet each place in a line twice. The last run starts at 1243 and ends well inside the
    // 3000-byte unit, so none can pass as padding.
    size_t runAt = 100 + step * 9;
    Bytes frame = Frame({Unit(3000, runAt, 64), Unit(50)}, 4);
    for (uint64_t base = 1000; base < 1000 + 64; base += 7) {
      std::vector<FrameDamage> found = ScanWhole(frame, 4, base);
      // Must stop the test on failure, as found[0] is read next.
      ASSERT_EQ(found.size(), 1u) << "run at " << runAt << ", base " << base;
      EXPECT_EQ(found[0].offset, base + 4 + runAt);
      EXPECT_EQ(found[0].length, 64u);
    }
  }
}

TEST(FrameWalk, ABrokenLengthStillLeavesTheRestSearchedForZeros) {
  // The field at 104 gives 0x7F000000, far more than the 201 bytes that follow it.
  Bytes frame = Frame({Unit(100)}, 4, {0x7F, 0, 0, 0});
  frame.insert(frame.end(), 200, 0);
  frame.push_back(5);  // the zeros lie inside: zeros that reach the end are padding
  std::vector<FrameDamage> found = Scan(frame, 4, 64);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].kind, FrameDamage::kLengthPastFrame);
  EXPECT_EQ(found[1].kind, FrameDamage::kZeroRun);
  // 200 and not 203: the three zero bytes that end the broken length field are not part of the
  // run.
  EXPECT_EQ(found[1].length, 200u);
}

// In a frame written with start codes, zeros before a start code are padding; elsewhere a run
// closed by 01 is damage like any other.
TEST(FrameWalk, ZerosBeforeAStartCodeArePaddingOnlyInStartCodeFrames) {
  // The unit's 100 zeros run into the two that open the next start code, so 102 zeros are closed
  // by its 01. The three at the frame's start are too few to matter.
  Bytes frame = {0, 0, 0, 1, 0x65};
  Bytes unit = Unit(300, 200, 100);
  frame.insert(frame.end(), unit.begin(), unit.end());
  frame.insert(frame.end(), {0, 0, 1, 0x41, 7, 7});
  for (bool startCodes : {true, false}) {
    for (size_t chunk : {size_t(1), size_t(7), frame.size()}) {
      std::vector<FrameDamage> found;
      FrameScan scan;
      scan.context = &found;
      scan.report = [](void* context, const FrameDamage& damage) {
        static_cast<std::vector<FrameDamage>*>(context)->push_back(damage);
      };
      StartFrameScan(scan, 0, 0, frame.size());
      // Has to follow StartFrameScan, which clears the flag; set earlier, the first round would
      // report the run as damage.
      scan.startCodes = startCodes;
      for (size_t i = 0; i < frame.size(); i += chunk)
        FeedFrameScan(scan, frame.data() + i, std::min(chunk, frame.size() - i));
      FinishFrameScan(scan);
      EXPECT_EQ(found.size(), startCodes ? 0u : 1u) << "chunks of " << chunk;
    }
  }
}

TEST(FrameWalk, ConfigurationRecordsAndStartCodes) {
  // The low two bits of the fifth byte hold the length size minus one: 0xFF gives 3 + 1 = 4, 0xFD
  // gives 1 + 1 = 2, and 0xFE gives the invalid 3.
  const uint8_t avc[] = {1, 0x64, 0, 0x1F, 0xFF, 0xE1, 0};
  EXPECT_EQ(NalLengthSizeOf(false, avc, sizeof avc), 4);
  const uint8_t avcTwo[] = {1, 0x64, 0, 0x1F, 0xFD, 0xE1, 0};
  EXPECT_EQ(NalLengthSizeOf(false, avcTwo, sizeof avcTwo), 2);
  const uint8_t avcThree[] = {1, 0x64, 0, 0x1F, 0xFE, 0xE1, 0};
  EXPECT_EQ(NalLengthSizeOf(false, avcThree, sizeof avcThree), 0) << "3 is not a valid size";
  const uint8_t notVersionOne[] = {0, 0x64, 0, 0x1F, 0xFF, 0xE1, 0};
  EXPECT_EQ(NalLengthSizeOf(false, notVersionOne, sizeof notVersionOne), 0);
  // Four bytes end just before the one that holds the length size.
  EXPECT_EQ(NalLengthSizeOf(false, avc, 4), 0) << "too short";
  // In an HEVC record the size sits in the low two bits of byte 21, so 0x0F gives 4. A record of
  // 22 bytes still holds that byte but is refused, being shorter than the 23-byte fixed part.
  uint8_t hevc[23] = {1};
  hevc[21] = 0x0F;
  EXPECT_EQ(NalLengthSizeOf(true, hevc, sizeof hevc), 4);
  EXPECT_EQ(NalLengthSizeOf(true, hevc, 22), 0);

  const uint8_t three[] = {0, 0, 1, 0x65};
  const uint8_t four[] = {0, 0, 0, 1};
  // Read as a length this is 0x201, or 513: two leading zeros alone do not make a start code.
  const uint8_t length[] = {0, 0, 2, 1};
  EXPECT_TRUE(StartsWithStartCode(three, 4));
  EXPECT_TRUE(StartsWithStartCode(four, 4));
  EXPECT_FALSE(StartsWithStartCode(length, 4));
  // Cut to three bytes, the 01 that would complete the code is out of reach.
  EXPECT_FALSE(StartsWithStartCode(four, 3));

  // After 16 zero bits, 0x84 is 1 00001 00: the last bit of the start code, then version 1 in five
  // bits. 0x88 is 1 00010 00, version 2. In shifted, the 01 breaks the 16 zeros.
  const uint8_t picture[] = {0, 0, 0x84, 0x12};  // start code, format version 1
  const uint8_t version2[] = {0, 0, 0x88, 0x12};
  const uint8_t shifted[] = {0, 0x01, 0x84, 0x12};
  EXPECT_TRUE(StartsWithPictureStartCode(picture, 4));
  EXPECT_FALSE(StartsWithPictureStartCode(version2, 4));
  EXPECT_FALSE(StartsWithPictureStartCode(shifted, 4));
  // Two bytes hold only 16 of the start code's 17 bits.
  EXPECT_FALSE(StartsWithPictureStartCode(picture, 2));
}

}  // namespace
