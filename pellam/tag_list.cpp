// The walk over an FLV file's tags that Pellam plans with: headers and first body bytes only.
#include "tag_list.h"

#include <cstring>

namespace {

constexpr size_t kFileHeaderSize = 9;
constexpr size_t kTagHeaderSize = 11;
constexpr int kAacFormat = 10;

bool IsKnownTagType(uint8_t type) { return type == kAudioTag || type == kVideoTag || type == kScriptTag; }

void DescribeAudio(TagRecord& tag, const uint8_t* head) {
  tag.codec = head[0] >> 4;
  tag.configuration = tag.codec == kAacFormat && tag.dataSize >= 2 && head[1] == 0;
  tag.keyframe = !tag.configuration;
  tag.frame = !tag.configuration;
}

void DescribeVideo(TagRecord& tag, const uint8_t* head) {
  int frameType;
  bool command = false;
  if (head[0] & 0x80) {
    // The extended header: a packet type in the low bits, a FourCC after the first byte.
    frameType = (head[0] >> 4) & 7;
    int packetType = head[0] & 0x0F;
    tag.codec = 0;
    tag.configuration = packetType == 0 || packetType == 2 || packetType == 4 || packetType == 5;
  } else {
    frameType = head[0] >> 4;
    tag.codec = head[0] & 0x0F;
    bool carriesPacketType = (tag.codec == 7 || tag.codec == 12) && tag.dataSize >= 2;
    tag.configuration = carriesPacketType && (head[1] == 0 || head[1] == 2);
  }
  command = frameType == 5;
  tag.keyframe = frameType == 1 && !tag.configuration;
  tag.frame = !tag.configuration && !command;
}

// Reads the tag header at offset; false when the framing is lost there.
bool ReadTag(BufferedReader& reader, uint64_t size, uint64_t offset, TagRecord* tag) {
  if (size - offset < kTagHeaderSize) return false;
  const uint8_t* header = PeekBytes(reader, offset, kTagHeaderSize);
  if (header == nullptr) return false;
  uint8_t type = header[0] & 0x1F;
  if (!IsKnownTagType(type) || (header[0] & 0xC0) != 0) return false;
  tag->offset = offset;
  tag->type = type;
  tag->dataSize = ReadBigEndian24(header + 1);
  tag->timestamp = ReadBigEndian24(header + 4) | (uint32_t(header[7]) << 24);
  if (tag->dataSize > size - offset - kTagHeaderSize) return false;
  bool encrypted = (header[0] & 0x20) != 0;
  if (tag->dataSize == 0 || type == kScriptTag || encrypted) return true;
  size_t headSize = tag->dataSize < 2 ? 1 : 2;
  const uint8_t* head = PeekBytes(reader, offset + kTagHeaderSize, headSize);
  if (head == nullptr) return false;
  if (type == kAudioTag) DescribeAudio(*tag, head);
  if (type == kVideoTag) DescribeVideo(*tag, head);
  return true;
}

bool ReadHeader(BufferedReader& reader, uint64_t size, TagList& list, uint64_t* dataOffset) {
  uint8_t header[kFileHeaderSize];
  if (size < kFileHeaderSize || !ReadBytes(reader, 0, header, sizeof header)) return false;
  if (std::memcmp(header, "FLV", 3) != 0 || header[3] != 1) return false;
  *dataOffset = ReadBigEndian32(header + 5);
  if (*dataOffset < kFileHeaderSize || *dataOffset > size) return false;
  list.headerFlags = header[4];
  return true;
}

}  // namespace

bool IsMediaTag(const TagRecord& tag) { return tag.type == kAudioTag || tag.type == kVideoTag; }

TagList ListTags(const ByteSource& source) {
  TagList list;
  BufferedReader reader;
  InitReader(reader, source);
  uint64_t size = source.size;
  uint64_t offset = 0;
  if (!ReadHeader(reader, size, list, &offset)) {
    list.end = reader.failed ? TagWalkEnd::kReadFailed : TagWalkEnd::kNotFlv;
    return list;
  }
  bool first = true;
  bool ruleKnown = false;
  bool bodyOnly = false;
  uint32_t expected = 0;
  list.end = TagWalkEnd::kFramingLost;
  for (;;) {
    list.endOffset = offset;
    uint64_t left = size - offset;
    if (left == 0 && !first) {
      list.end = TagWalkEnd::kComplete;
      break;
    }
    if (left < 4) break;
    const uint8_t* field = PeekBytes(reader, offset, 4);
    if (field == nullptr) break;
    uint32_t previous = ReadBigEndian32(field);
    if (!first) {
      bool whole = previous == expected;
      bool bodyAlone = uint64_t(previous) + kTagHeaderSize == expected;
      if (!ruleKnown) {
        ruleKnown = true;
        bodyOnly = !whole && bodyAlone;
      }
      // A size that breaks the rule may as well be the tag before it gone wrong: it goes too.
      if (!(bodyOnly ? bodyAlone : whole)) {
        list.tags.pop_back();
        break;
      }
    }
    first = false;
    offset += 4;
    list.endOffset = offset;
    if (offset == size) {
      list.end = TagWalkEnd::kComplete;
      break;
    }
    TagRecord tag;
    if (!ReadTag(reader, size, offset, &tag)) break;
    list.tags.push_back(tag);
    expected = static_cast<uint32_t>(kTagHeaderSize + tag.dataSize);
    offset += expected;
  }
  if (reader.failed) list.end = TagWalkEnd::kReadFailed;
  return list;
}
