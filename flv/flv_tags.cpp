// The tag walk: header, PreviousTagSize, tag, PreviousTagSize, tag... read through one buffer.
#include "flv_tags.h"

#include <cstring>

namespace {

bool IsKnownTagType(uint8_t type) {
  return type == kFlvAudioTag || type == kFlvVideoTag || type == kFlvScriptTag;
}

bool AllZero(const uint8_t* bytes, size_t size) {
  for (size_t i = 0; i < size; i++) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// Records where the step ended and how many bytes are involved, then hands the status back, so a
// caller can stop in one return. It leaves walker.offset alone.
TagWalkStatus Stop(TagWalker& walker, TagWalkStatus status, uint64_t offset, uint64_t bytes) {
  walker.stopOffset = offset;
  walker.stopBytes = bytes;
  return status;
}

const uint8_t* Peek(TagWalker& walker, uint64_t offset, size_t size) {
  return PeekBytes(*walker.reader, offset, size);
}

// The first PreviousTagSize after a tag sets the rule for the file: the whole tag, or (as some
// writers have it) the body alone. Either kept throughout plays fine; a break in it is damage.
bool PreviousTagSizeFits(TagWalker& walker, uint32_t previous) {
  // With a 100-byte body expected is 111: previous 111 fits the whole-tag rule, 100 the body-only
  // rule. The sum is taken in 64 bits so that a previous close to the 32-bit limit can't wrap
  // round and match.
  uint32_t expected = walker.expectedTagSize;
  bool whole = previous == expected;
  bool bodyOnly = uint64_t(previous) + kFlvTagHeaderSize == expected;
  // Only the first value after a tag picks the rule. One that fits neither settles on the
  // whole-tag rule and so returns false at once.
  if (!walker.sizeRuleKnown) {
    walker.sizeRuleKnown = true;
    walker.sizesCountBodyOnly = !whole && bodyOnly;
    if (walker.sizesCountBodyOnly) walker.notes |= kNoteSizesCountBodyOnly;
  }
  return walker.sizesCountBodyOnly ? bodyOnly : whole;
}

// Fewer bytes than a tag header after the last tag: a cut tag if they start like one, junk
// otherwise.
TagWalkStatus ClassifyShortTail(TagWalker& walker, uint64_t offset, size_t left) {
  // left is 1 to 10 here, because ReadPreviousTagSize has already returned kEnd when nothing
  // follows, so tail[0] exists.
  const uint8_t* tail = Peek(walker, offset, left);
  if (tail == nullptr) return Stop(walker, TagWalkStatus::kReadFailed, offset, left);
  TagWalkStatus status = TagWalkStatus::kTrailingBytes;
  // The encryption bit 0x20 may be set but the top two bits may not: 0x29 passes as a video tag,
  // 0x49 does not. NextTag tests only the low five bits of a complete header.
  if (IsKnownTagType(tail[0] & 0x1F) && (tail[0] & 0xC0) == 0) {
    status = TagWalkStatus::kTruncatedTagHeader;
  } else if (AllZero(tail, left)) {
    status = TagWalkStatus::kZeroTail;
  }
  return Stop(walker, status, offset, left);
}

// The PreviousTagSize, the next tag header and its first body bytes, which lie together.
constexpr size_t kTagAheadSize = kFlvPreviousTagSizeSize + kFlvTagHeaderSize + 8;

// On kTag, walker.offset has moved to the next tag header and at least one byte is left there.
// When the field is cut, unreadable or mismatched, walker.offset stays on the field.
TagWalkStatus ReadPreviousTagSize(TagWalker& walker, const uint8_t* ahead, bool* atEnd) {
  *atEnd = false;
  uint64_t offset = walker.offset;
  uint64_t left = walker.fileSize - offset;
  if (left == 0) {
    *atEnd = true;
    if (walker.first) return Stop(walker, TagWalkStatus::kTruncatedPreviousTagSize, offset, 0);
    return Stop(walker, TagWalkStatus::kEndAfterBody, offset, 0);
  }
  if (left < kFlvPreviousTagSizeSize)
    return Stop(walker, TagWalkStatus::kTruncatedPreviousTagSize, offset, left);
  const uint8_t* field = ahead != nullptr ? ahead : Peek(walker, offset, kFlvPreviousTagSizeSize);
  if (field == nullptr)
    return Stop(walker, TagWalkStatus::kReadFailed, offset, kFlvPreviousTagSizeSize);
  uint32_t previous = ReadBigEndian32(field);
  // Stored before the value is judged, so a caller can still see it after a mismatch.
  walker.previousTagSizeOffset = offset;
  walker.previousTagSize = previous;
  if (walker.first) {
    if (previous != 0) walker.notes |= kNoteFirstPreviousTagSizeNotZero;
  } else if (!PreviousTagSizeFits(walker, previous)) {
    return Stop(walker, TagWalkStatus::kPreviousTagSizeMismatch, offset, kFlvPreviousTagSizeSize);
  }
  walker.first = false;
  walker.offset = offset + kFlvPreviousTagSizeSize;
  // A further call after kEnd would find nothing left and report kEndAfterBody, so the first
  // status is the one to keep.
  if (walker.offset == walker.fileSize) {
    *atEnd = true;
    return Stop(walker, TagWalkStatus::kEnd, walker.offset, 0);
  }
  return TagWalkStatus::kTag;
}

// Sets every field but media, which the caller fills or clears: zeroing the whole tag first
// would write it twice per tag.
void ReadTagHeaderFields(const uint8_t* header, uint64_t offset, FlvTag* tag) {
  tag->offset = offset;
  tag->firstByte = header[0];
  tag->type = header[0] & 0x1F;
  tag->encrypted = (header[0] & 0x20) != 0;
  // Whole 32-bit reads, masked or rotated: each is one load and a byte swap.
  tag->dataSize = ReadBigEndian32(header) & 0xFFFFFF;
  // Bytes 00 01 00 01 give time 0x00010001; the low byte moves to the top and the timestamp is
  // 0x01000100.
  uint32_t time = ReadBigEndian32(header + 4);  // 24 bits, then the extension byte as the top 8
  tag->timestamp = (time >> 8) | (time << 24);
  // Starts one byte early, on the extension byte, which the mask drops; a read from header + 8
  // would run past the 11 bytes.
  tag->streamId = ReadBigEndian32(header + 7) & 0xFFFFFF;
  tag->dataOffset = offset + kFlvTagHeaderSize;
}

void ReadAudioHead(const uint8_t* head, size_t headSize, uint32_t dataSize, FlvMediaHead& media) {
  media.codec = head[0] >> 4;
  // Head AF 00 gives codec 10, packet type 0 and a configuration. A one-byte AAC body has no
  // packet type, so it keeps -1 and payloadOffset 1.
  if (media.codec == kFlvAacFormat && dataSize >= 2 && headSize >= 2) {
    media.packetType = head[1];
    media.isConfiguration = head[1] == 0;
    media.payloadOffset = 2;
  } else {
    media.payloadOffset = 1;
  }
}

// The extended header: a packet type in the low bits and a FourCC after the first byte.
void ReadEnhancedVideoHead(const uint8_t* head, size_t headSize, uint32_t dataSize,
                           FlvMediaHead& media) {
  media.enhanced = true;
  // The mask drops the top bit, which marks the extended header: 0x91 is frame type 1, packet type
  // 1.
  media.frameType = (head[0] >> 4) & 7;
  media.packetType = head[0] & 0x0F;
  media.isConfiguration =
      media.packetType == kFlvExSequenceStart || media.packetType == kFlvExSequenceEnd ||
      media.packetType == kFlvExMetadata || media.packetType == kFlvExMpeg2TsSequenceStart;
  // With fewer than five bytes the codec is the bare marker bit, which matches neither FourCC in
  // CarriesNalUnits.
  media.codec = headSize >= 5 ? kFlvFourCcCodec | ReadBigEndian32(head + 1) : kFlvFourCcCodec;
  // Set even when the body is shorter than this, so compare it with dataSize before use.
  media.payloadOffset = 5;
  if (media.packetType == kFlvExCodedFrames && dataSize >= 8 && headSize >= 8) {
    media.hasCompositionTime = true;
    // Moving the 24 bits to the top and back extends the sign: FF FF D8 becomes -40.
    media.compositionTime = static_cast<int32_t>(ReadBigEndian24(head + 5) << 8) >> 8;
    media.payloadOffset = 8;
  }
}

void ReadLegacyVideoHead(const uint8_t* head, size_t headSize, FlvMediaHead& media) {
  media.frameType = head[0] >> 4;
  media.codec = head[0] & 0x0F;
  media.payloadOffset = 1;
  bool carriesPacketType =
      (media.codec == kFlvH264Codec || media.codec == kFlvHevcCodec) && headSize >= 2;
  // Other codecs, and a one-byte body, keep packetType -1 and payloadOffset 1.
  if (!carriesPacketType) return;
  media.packetType = head[1];
  media.isConfiguration = head[1] == kFlvAvcSequenceHeader || head[1] == kFlvAvcEndOfSequence;
  // Skips the codec byte, the packet type and three composition time bytes, whatever the packet
  // type; a short body may end before it.
  media.payloadOffset = 5;
  if (head[1] == kFlvAvcNalu && headSize >= 5) {
    media.hasCompositionTime = true;
    media.compositionTime = static_cast<int32_t>(ReadBigEndian24(head + 2) << 8) >> 8;
  }
}

// Fills media in place (the tag's own): returning it by value stalls the per-tag loop.
void FillMediaHead(uint8_t tagType, const uint8_t* head, size_t headSize, uint32_t dataSize,
                   FlvMediaHead& media) {
  // ForEachTag reuses one tag, and the readers below set only the fields they find, so old values
  // must be cleared first.
  media = FlvMediaHead();
  if (headSize == 0) return;
  if (tagType == kFlvAudioTag) {
    ReadAudioHead(head, headSize, dataSize, media);
  } else if (head[0] & 0x80) {
    ReadEnhancedVideoHead(head, headSize, dataSize, media);
  } else {
    ReadLegacyVideoHead(head, headSize, media);
  }
}

}  // namespace

FlvHeaderStatus ReadFlvHeader(BufferedReader& reader, FlvHeader* header) {
  *header = FlvHeader();
  uint64_t size = reader.source->size;
  if (size < kFlvFileHeaderSize) return FlvHeaderStatus::kTooShort;
  uint8_t bytes[kFlvFileHeaderSize];
  if (!ReadBytes(reader, 0, bytes, sizeof bytes)) return FlvHeaderStatus::kReadFailed;
  if (std::memcmp(bytes, "\x46\x4C\x56", 3) != 0) return FlvHeaderStatus::kNoSignature;
  // Filled before the checks below, so the values remain readable after kBadVersion or
  // kDataOffsetOutside; earlier failures leave them zero.
  header->version = bytes[3];
  header->flags = bytes[4];
  header->dataOffset = ReadBigEndian32(bytes + 5);
  if (header->version != 1) return FlvHeaderStatus::kBadVersion;
  // An offset equal to the file size passes; the walk then reports kTruncatedPreviousTagSize.
  if (header->dataOffset < kFlvFileHeaderSize || header->dataOffset > size)
    return FlvHeaderStatus::kDataOffsetOutside;
  return FlvHeaderStatus::kOk;
}

// Forgets the previous walk, including its size rule. dataOffset must not exceed the file size,
// since the walk subtracts it from that, and the reader must outlive the walker.
void StartTagWalk(TagWalker& walker, BufferedReader& reader, uint64_t dataOffset) {
  walker = TagWalker();
  walker.reader = &reader;
  walker.fileSize = reader.source->size;
  walker.offset = dataOffset;
}

// Only a kTag return leaves walker.offset on the next PreviousTagSize. After a failure in the tag
// itself it rests on the tag header, which another call would misread as a size.
TagWalkStatus NextTag(TagWalker& walker, FlvTag* tag) {
  walker.notes = 0;
  bool atEnd = false;
  // Nearly always the buffer holds all three: one bounds test instead of three.
  const uint8_t* ahead = HeldBytes(*walker.reader, walker.offset, kTagAheadSize);
  TagWalkStatus status = ReadPreviousTagSize(walker, ahead, &atEnd);
  if (atEnd || status != TagWalkStatus::kTag) return status;
  uint64_t offset = walker.offset;
  uint64_t left = walker.fileSize - offset;
  if (left < kFlvTagHeaderSize) return ClassifyShortTail(walker, offset, static_cast<size_t>(left));
  const uint8_t* header =
      ahead != nullptr ? ahead + kFlvPreviousTagSizeSize : Peek(walker, offset, kFlvTagHeaderSize);
  if (header == nullptr) return Stop(walker, TagWalkStatus::kReadFailed, offset, kFlvTagHeaderSize);
  // media still holds the previous tag's values after this, so every return below clears or fills
  // it.
  ReadTagHeaderFields(header, offset, tag);
  if (!IsKnownTagType(tag->type)) {
    tag->media = FlvMediaHead();
    bool zero = AllZero(header, kFlvTagHeaderSize);
    return Stop(walker, zero ? TagWalkStatus::kZeroTagHeader : TagWalkStatus::kUnknownTagType,
                offset, kFlvTagHeaderSize);
  }
  // At least 11 bytes were left, so dataOffset is within the file and the subtraction can't wrap.
  if (tag->dataSize > walker.fileSize - tag->dataOffset) {
    tag->media = FlvMediaHead();
    return Stop(walker, TagWalkStatus::kTruncatedTagBody, offset,
                walker.fileSize - tag->dataOffset);
  }
  if (tag->type != kFlvScriptTag && tag->dataSize > 0) {
    // ahead may reach beyond a short body into the next PreviousTagSize; a 3-byte body gets
    // headSize 3, which keeps those bytes out.
    size_t headSize = tag->dataSize < 8 ? tag->dataSize : 8;
    const uint8_t* head =
        ahead != nullptr ? header + kFlvTagHeaderSize : Peek(walker, tag->dataOffset, headSize);
    if (head == nullptr) {
      tag->media = FlvMediaHead();
      return Stop(walker, TagWalkStatus::kReadFailed, tag->dataOffset, headSize);
    }
    FillMediaHead(tag->type, head, headSize, tag->dataSize, tag->media);
  } else {
    tag->media = FlvMediaHead();
  }
  walker.offset = TagBodyEnd(*tag);
  // dataSize has 24 bits, so the sum fits in 32.
  walker.expectedTagSize = static_cast<uint32_t>(kFlvTagHeaderSize) + tag->dataSize;
  return TagWalkStatus::kTag;
}

FlvMediaHead ReadMediaHead(uint8_t tagType, const uint8_t* head, size_t headSize,
                           uint32_t dataSize) {
  FlvMediaHead media;
  FillMediaHead(tagType, head, headSize, dataSize, media);
  return media;
}

bool ReadTagBody(TagWalker& walker, const FlvTag& tag, uint64_t offset, void* dst, size_t size) {
  // The order matters: once offset is known to be within the body, the last subtraction can't
  // wrap. A body from 24 to 34 allows at most 4 bytes from offset 30, and zero bytes from 34.
  if (offset < tag.dataOffset || offset > TagBodyEnd(tag) || size > TagBodyEnd(tag) - offset)
    return false;
  return ReadBytes(*walker.reader, offset, dst, size);
}

const uint8_t* PeekTagBody(TagWalker& walker, const FlvTag& tag, uint64_t offset,
                           size_t* available) {
  *available = 0;
  // Unlike ReadTagBody, the body's end itself is refused, so a chunked walk must stop there.
  if (offset < tag.dataOffset || offset >= TagBodyEnd(tag)) return nullptr;
  return PeekAvailable(*walker.reader, offset, TagBodyEnd(tag) - offset, available);
}

TagWalkStatus ForEachTag(TagWalker& walker, BufferedReader& reader, uint64_t dataOffset,
                         TagVisitor visit, void* context) {
  StartTagWalk(walker, reader, dataOffset);
  FlvTag tag;
  for (;;) {
    TagWalkStatus status = NextTag(walker, &tag);
    // The walker is already past this tag, and NextTag reads by absolute offset, so visit may read
    // the body without disturbing the walk. The next step overwrites tag; a visitor must copy what
    // it keeps.
    if (status != TagWalkStatus::kTag || !visit(context, walker, tag)) return status;
  }
}
