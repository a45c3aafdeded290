// The buffered reader: served from its buffer, refilled where asked, and honest about short reads.
#include "byte_source.h"

#include <gtest/gtest.h>

namespace {

// Reads a known byte pattern back through small buffers and compares it with the original. The
// buffer sizes are chosen per test so that refills, direct reads and short reads all occur on
// little data. The reader points at the source and the source at the memory block, so each test
// keeps all three alive together.
std::vector<uint8_t> Counting(size_t size) {
  std::vector<uint8_t> bytes(size);
  // The second term shifts the pattern by one in each block of 256; without it, a read wrong by a
  // multiple of 256 would go unnoticed.
  for (size_t i = 0; i < size; i++) bytes[i] = static_cast<uint8_t>(i * 31 + (i >> 8));
  return bytes;
}

TEST(ByteSource, ReadsAnywhereThroughASmallBuffer) {
  std::vector<uint8_t> bytes = Counting(10000);
  MemorySource memory{bytes.data(), bytes.size()};
  ByteSource source = MakeMemorySource(memory);
  BufferedReader reader;
  InitReader(reader, source, 256);
  // With 256 bytes buffered, the read at 250 runs over the buffer's end, 100 goes backwards, and
  // 9989 ends exactly at byte 10000.
  for (uint64_t offset : {0u, 5u, 250u, 255u, 9000u, 100u, 9989u}) {
    uint8_t got[11];
    ASSERT_TRUE(ReadBytes(reader, offset, got, sizeof got)) << offset;
    for (size_t i = 0; i < sizeof got; i++) EXPECT_EQ(got[i], bytes[offset + i]);
  }
  uint8_t big[1000];
  // A thousand bytes is over half the capacity, so this read bypasses the buffer.
  ASSERT_TRUE(ReadBytes(reader, 3000, big, sizeof big));
  EXPECT_EQ(big[999], bytes[3999]);
}

TEST(ByteSource, SequentialSmallReadsRefillRarely) {
  std::vector<uint8_t> bytes = Counting(1 << 16);
  MemorySource memory{bytes.data(), bytes.size()};
  ByteSource source = MakeMemorySource(memory);
  BufferedReader reader;
  InitReader(reader, source, 4096);
  uint8_t got[15];
  for (uint64_t offset = 0; offset + sizeof got <= bytes.size(); offset += 40) {
    ASSERT_TRUE(ReadBytes(reader, offset, got, sizeof got));
  }
  // For 65536 bytes the bound is 18 refills, against more than 1600 reads.
  EXPECT_LE(reader.refills, (bytes.size() / 4096) + 2);
}

TEST(ByteSource, ReadingPastTheEndFails) {
  std::vector<uint8_t> bytes = Counting(100);
  MemorySource memory{bytes.data(), bytes.size()};
  ByteSource source = MakeMemorySource(memory);
  BufferedReader reader;
  InitReader(reader, source, 64);
  uint8_t got[8];
  // Only five of the eight bytes exist at 95.
  EXPECT_FALSE(ReadBytes(reader, 95, got, sizeof got));
  EXPECT_TRUE(reader.failed);
}

TEST(ByteSource, BigEndianFields) {
  const uint8_t p[4] = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(ReadBigEndian16(p), 0x1234u);
  EXPECT_EQ(ReadBigEndian24(p), 0x123456u);
  EXPECT_EQ(ReadBigEndian32(p), 0x12345678u);
}

}  // namespace
