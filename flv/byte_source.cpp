// The buffered reader and the memory source the checker reads through.
#include "byte_source.h"

#include <cstdint>
#include <cstring>

// Serves reads at any offset from one buffer that is refilled wherever the next request falls
// outside it. A source is a context with two function pointers, here filled in for a block of
// memory. InitReader must come first; after that, each refill replaces the whole buffer, so
// pointers handed out earlier no longer hold their bytes. A failed read marks the reader, and
// later calls here refuse until it is initialised again.
static int64_t ReadMemoryAt(void* context, uint64_t offset, uint8_t* dst, size_t size) {
  const MemorySource* memory = static_cast<const MemorySource*>(context);
  // Without this check the subtraction below would wrap for an offset past the end.
  if (offset >= memory->size) return 0;
  uint64_t available = memory->size - offset;
  size_t count = available < size ? static_cast<size_t>(available) : size;
  std::memcpy(dst, memory->data + offset, count);
  return static_cast<int64_t>(count);
}

static bool MemoryCurrentSize(void* context, uint64_t* size) {
  *size = static_cast<const MemorySource*>(context)->size;
  return true;
}

ByteSource MakeMemorySource(MemorySource& memory) {
  ByteSource source;
  // The source keeps a pointer to the MemorySource itself, so that struct must outlive it as well
  // as the bytes. The size is copied now, while currentSize looks at the struct again each time.
  source.context = &memory;
  source.readAt = ReadMemoryAt;
  source.currentSize = MemoryCurrentSize;
  source.size = memory.size;
  return source;
}

void InitReader(BufferedReader& reader, const ByteSource& source, size_t capacity) {
  reader.source = &source;
  constexpr size_t kAlignment = 4096;
  // A reader kept for many files keeps its storage: no new allocation, no pages faulted in again.
  if (reader.buffer.size() < capacity + kAlignment) reader.buffer.resize(capacity + kAlignment);
  // Worked out after the resize, which may move the storage. The extra 4096 bytes leave room for
  // the shift: an address 16 past a page boundary moves on by 4080 and still has capacity bytes
  // behind it.
  size_t misalignment = reinterpret_cast<uintptr_t>(reader.buffer.data()) % kAlignment;
  reader.bytes = reader.buffer.data() + (misalignment == 0 ? 0 : kAlignment - misalignment);
  reader.capacity = capacity;
  // An empty buffer keeps bytes of an earlier source from being served for this one.
  reader.bufferStart = 0;
  reader.bufferLength = 0;
  reader.failed = false;
  reader.refills = 0;
}

// Fills dst completely from the source, looping over short reads.
static bool ReadFully(const ByteSource& source, uint64_t offset, uint8_t* dst, size_t size,
                      size_t* got) {
  *got = 0;
  while (*got < size) {
    int64_t count = source.readAt(source.context, offset + *got, dst + *got, size - *got);
    // Zero means the source ended before size bytes came. What did arrive stays counted in got.
    if (count <= 0) return false;
    *got += static_cast<size_t>(count);
  }
  return true;
}

static bool Refill(BufferedReader& reader, uint64_t offset) {
  const ByteSource& source = *reader.source;
  // A jump past a whole buffer means payloads bigger than it: read a little there, not a megabyte.
  uint64_t bufferEnd = reader.bufferStart + reader.bufferLength;
  // With 1 MiB held from offset 0, a request at 3 MiB lies past 1 + 1 MiB and reads only 64 KiB.
  // The first fill has no buffer to jump from and reads the full capacity.
  bool jumpedFar = reader.bufferLength > 0 && offset > bufferEnd + reader.capacity;
  size_t capacity = jumpedFar && reader.capacity > kJumpReadSize ? kJumpReadSize : reader.capacity;
  reader.bufferStart = offset;
  reader.bufferLength = 0;
  reader.refills++;
  // Past the opened size the buffer just stays empty, and this still returns true, so callers must
  // go by bufferLength.
  if (offset >= source.size) return true;
  uint64_t left = source.size - offset;
  size_t want = left < capacity ? static_cast<size_t>(left) : capacity;
  size_t got = 0;
  bool complete = ReadFully(source, offset, reader.bytes, want, &got);
  reader.bufferLength = got;
  return complete;
}

bool ReadBytes(BufferedReader& reader, uint64_t offset, void* dst, size_t size) {
  if (reader.failed) return false;
  uint8_t* out = static_cast<uint8_t*>(dst);
  uint64_t bufferEnd = reader.bufferStart + reader.bufferLength;
  if (offset >= reader.bufferStart && offset + size <= bufferEnd) {
    std::memcpy(out, reader.bytes + (offset - reader.bufferStart), size);
    return true;
  }
  // Whatever passes this test is at most 64 KiB and under half the capacity, so a single refill
  // can hold it, even the small one after a jump. A direct read leaves the buffer as it was.
  if (size > kJumpReadSize || size >= reader.capacity / 2) {
    // Big blocks go straight to the caller; copying them through the buffer gains nothing.
    size_t got = 0;
    if (!ReadFully(*reader.source, offset, out, size, &got)) reader.failed = true;
    return !reader.failed;
  }
  bool complete = Refill(reader, offset);
  if (reader.bufferLength < size) {
    reader.failed = true;
    return false;
  }
  (void)complete;  // a short fill is fine while what was asked for arrived
  std::memcpy(out, reader.bytes, size);
  return true;
}

const uint8_t* PeekBytesAfterRefill(BufferedReader& reader, uint64_t offset, size_t size) {
  // A refill after a far jump may bring only kJumpReadSize bytes, so no larger request can be
  // promised.
  if (reader.failed || size > kJumpReadSize) {
    reader.failed = true;
    return nullptr;
  }
  Refill(reader, offset);
  if (reader.bufferLength < size) {
    reader.failed = true;
    return nullptr;
  }
  return reader.bytes;
}

const uint8_t* PeekAvailable(BufferedReader& reader, uint64_t offset, uint64_t limit,
                             size_t* available) {
  *available = 0;
  // A limit of zero gives nullptr without marking the reader as failed.
  if (reader.failed || limit == 0) return nullptr;
  uint64_t bufferEnd = reader.bufferStart + reader.bufferLength;
  // One held byte at offset is enough to avoid a refill, so the caller may get less than limit:
  // with bytes 0 to 999 held, offset 990 and limit 50 give 10.
  if (offset < reader.bufferStart || offset >= bufferEnd) {
    Refill(reader, offset);
    bufferEnd = reader.bufferStart + reader.bufferLength;
    if (reader.bufferLength == 0) {
      reader.failed = true;
      return nullptr;
    }
  }
  uint64_t held = bufferEnd - offset;
  *available = static_cast<size_t>(held < limit ? held : limit);
  return reader.bytes + (offset - reader.bufferStart);
}
