// The input the checker walks: a positional byte source and a large read-ahead buffer over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A file or a memory block seen through two calls, so the checker never knows which.
struct ByteSource {
  void* context = nullptr;
  // Reads up to size bytes at offset into dst; returns the count read (0 at the end) or -1 on
  // failure.
  int64_t (*readAt)(void* context, uint64_t offset, uint8_t* dst, size_t size) = nullptr;
  // The size right now, to see whether the file changed while it was read; false when unknown.
  bool (*currentSize)(void* context, uint64_t* size) = nullptr;
  uint64_t size = 0;  // the size when it was opened
};

struct MemorySource {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// A source over bytes the caller keeps alive.
ByteSource MakeMemorySource(MemorySource& memory);

// One buffer refilled at whatever offset is asked for next, so a walk that
// skips payloads reads each region at most once and makes few system calls.
struct BufferedReader {
  const ByteSource* source = nullptr;
  std::vector<uint8_t> buffer;  // the storage; bytes points into it
  uint8_t* bytes = nullptr;  // page-aligned: the kernel copies into a misaligned buffer far slower
  size_t capacity = 0;
  uint64_t bufferStart = 0;
  size_t bufferLength = 0;
  bool failed = false;  // a read failed or came back shorter than the opened size promised
  uint64_t refills = 0;
};

constexpr size_t kReaderBufferSize = 1 << 20;
constexpr size_t kJumpReadSize = 64 << 10;

// Points reader at source, with a buffer of capacity bytes: its storage is kept when big enough.
void InitReader(BufferedReader& reader, const ByteSource& source,
                size_t capacity = kReaderBufferSize);

// Copies size bytes at offset into dst; false (and failed set) when they could not all be read.
bool ReadBytes(BufferedReader& reader, uint64_t offset, void* dst, size_t size);

// Refills the buffer at offset and points into it; nullptr (and failed set) when size bytes are not
// there.
const uint8_t* PeekBytesAfterRefill(BufferedReader& reader, uint64_t offset, size_t size);

// Points at the bytes from offset on that the buffer holds, at most limit of them, refilling the
// buffer at offset when it holds none; *available says how many. nullptr (and failed set) when none
// could be read.
const uint8_t* PeekAvailable(BufferedReader& reader, uint64_t offset, uint64_t limit,
                             size_t* available);

// Points at size bytes (at most kJumpReadSize) at offset, valid until the next call. Inline because
// the walk asks for a few bytes per tag millions of times.
inline const uint8_t* PeekBytes(BufferedReader& reader, uint64_t offset, size_t size) {
  if (offset >= reader.bufferStart && offset - reader.bufferStart + size <= reader.bufferLength) {
    return reader.bytes + (offset - reader.bufferStart);
  }
  return PeekBytesAfterRefill(reader, offset, size);
}

// Points at size bytes at offset when the buffer already holds them all; nullptr otherwise (nothing
// read).
inline const uint8_t* HeldBytes(const BufferedReader& reader, uint64_t offset, uint64_t size) {
  if (!reader.failed && offset >= reader.bufferStart &&
      offset - reader.bufferStart <= reader.bufferLength &&
      size <= reader.bufferLength - (offset - reader.bufferStart)) {
    return reader.bytes + (offset - reader.bufferStart);
  }
  return nullptr;
}

inline uint32_t ReadBigEndian16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }
inline uint32_t ReadBigEndian24(const uint8_t* p) {
  return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}
inline uint32_t ReadBigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
