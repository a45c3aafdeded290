// The resynchronising search: a cheap test of every byte, then the tag's own PreviousTagSize and
// the tag after it for the few places that pass.
#include "tag_resync.h"

#include <cstring>

#include "flv/flv_tags.h"

namespace {

constexpr size_t kScanChunk = 64 << 10;
// A second file header's data offset is 9 in every writer seen; a little room for more.
constexpr uint32_t kLongestFileHeader = 1024;

bool TypeCanBe(uint8_t firstByte) {
  uint8_t type = firstByte & 0x1F;
  // Reserved and encryption bits clear: what every writer of plain files writes.
  return (firstByte & 0xE0) == 0 &&
         (type == kFlvAudioTag || type == kFlvVideoTag || type == kFlvScriptTag);
}

// The header's own fields: a known type, stream id 0, a body within the file (and a media body
// never empty).
bool HeaderCanBe(const uint8_t* header, uint64_t offset, uint64_t fileSize, uint32_t* dataSize) {
  if (!TypeCanBe(header[0]) || header[8] != 0 || header[9] != 0 || header[10] != 0) return false;
  uint32_t size = ReadBigEndian24(header + 1);
  if ((header[0] & 0x1F) != kFlvScriptTag && size == 0) return false;
  if (offset + kFlvTagHeaderSize + size > fileSize) return false;
  *dataSize = size;
  return true;
}

bool TimeIsNear(uint32_t timestamp, uint32_t last) {
  uint64_t low = last > kResumeNearMs ? last - kResumeNearMs : 0;
  return timestamp <= kResumeNearMs ||
         (timestamp >= low && timestamp - low <= 2ull * kResumeNearMs);
}

bool FileHeaderAt(const uint8_t* bytes, size_t size, uint32_t* dataOffset) {
  if (size < kFlvFileHeaderSize || std::memcmp(bytes, "FLV\x01", 4) != 0) return false;
  uint32_t offset = ReadBigEndian32(bytes + 5);
  if (offset < kFlvFileHeaderSize || offset > kLongestFileHeader) return false;
  *dataOffset = offset;
  return true;
}

}  // namespace

bool IsConfirmedTagAt(BufferedReader& probe, uint64_t offset, bool checkTime,
                      uint32_t lastTimestamp) {
  uint64_t fileSize = probe.source->size;
  if (offset + kFlvTagHeaderSize > fileSize) return false;
  const uint8_t* header = PeekBytes(probe, offset, kFlvTagHeaderSize);
  uint32_t dataSize = 0;
  if (header == nullptr || !HeaderCanBe(header, offset, fileSize, &dataSize)) return false;
  uint32_t time = ReadBigEndian32(header + 4);
  uint32_t timestamp = (time >> 8) | (time << 24);
  if (checkTime && !TimeIsNear(timestamp, lastTimestamp)) return false;
  uint64_t end = offset + kFlvTagHeaderSize + dataSize;
  if (end == fileSize) return true;
  if (end + kFlvPreviousTagSizeSize > fileSize) return false;
  uint64_t after = end + kFlvPreviousTagSizeSize;
  size_t want = after + kFlvTagHeaderSize <= fileSize ? kFlvPreviousTagSizeSize + kFlvTagHeaderSize
                                                      : kFlvPreviousTagSizeSize;
  const uint8_t* tail = PeekBytes(probe, end, want);
  if (tail == nullptr) return false;
  uint32_t previous = ReadBigEndian32(tail);
  if (previous != kFlvTagHeaderSize + dataSize && previous != dataSize) return false;
  if (want == kFlvPreviousTagSizeSize) return true;  // the file ends there, or nearly
  uint32_t nextSize = 0;
  return HeaderCanBe(tail + kFlvPreviousTagSizeSize, after, fileSize, &nextSize);
}

ResumeSearch FindResumePlace(BufferedReader& scan, BufferedReader& probe, uint64_t from,
                             uint32_t lastTimestamp, ResumePlace* place) {
  uint64_t fileSize = scan.source->size;
  uint64_t at = from;
  while (at + kFlvTagHeaderSize <= fileSize) {
    size_t length = static_cast<size_t>(fileSize - at < kScanChunk ? fileSize - at : kScanChunk);
    const uint8_t* bytes = PeekBytes(scan, at, length);
    if (bytes == nullptr) return ResumeSearch::kReadFailed;
    size_t i = 0;
    for (; i + kFlvTagHeaderSize <= length; i++) {
      const uint8_t* here = bytes + i;
      uint32_t dataOffset = 0;
      if (here[0] == 'F' && FileHeaderAt(here, length - i, &dataOffset) &&
          IsConfirmedTagAt(probe, at + i + dataOffset + kFlvPreviousTagSizeSize, false, 0)) {
        place->offset = at + i + dataOffset + kFlvPreviousTagSizeSize;
        place->newSegment = true;
        place->fileHeader = at + i;
        return ResumeSearch::kFound;
      }
      uint32_t dataSize = 0;
      if (!HeaderCanBe(here, at + i, fileSize, &dataSize)) continue;
      if (IsConfirmedTagAt(probe, at + i, true, lastTimestamp)) {
        place->offset = at + i;
        place->newSegment = false;
        return ResumeSearch::kFound;
      }
      if (probe.failed) return ResumeSearch::kReadFailed;
    }
    if (at + length >= fileSize) break;
    at += i;  // the places whose header the chunk did not hold whole come first in the next one
  }
  return ResumeSearch::kNotFound;
}
