// The input the checker walks: a positional byte source and a large read-ahead buffer over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A file or a memory block seen through two calls, so the checker never knows which.
struct ByteSource {
  void* context = nullptr;
  // Reads up to size bytes at offset into dst; returns the count read (0 at the end) or -1 on failure.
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
  std::vector<uint8_t> buffer;
  uint64_t bufferStart = 0;
  size_t bufferLength = 0;
  bool failed = false;  // a read failed or came back shorter than the opened size promised
  uint64_t refills = 0;
};

constexpr size_t kReaderBufferSize = 1 << 20;

void InitReader(BufferedReader& reader, const ByteSource& source, size_t capacity = kReaderBufferSize);

// Copies size bytes at offset into dst; false (and failed set) when they could not all be read.
bool ReadBytes(BufferedReader& reader, uint64_t offset, void* dst, size_t size);

uint32_t ReadBigEndian16(const uint8_t* p);
uint32_t ReadBigEndian24(const uint8_t* p);
uint32_t ReadBigEndian32(const uint8_t* p);
