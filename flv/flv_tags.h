// Reading an FLV file's structure through one BufferedReader: the file header, then tag after tag
// with the PreviousTagSize between them, the first body bytes of each media tag, and the body
// itself. The checker and the repairer both walk files with this, so both see a file the same way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "byte_source.h"

enum FlvTagType : uint8_t { kFlvAudioTag = 8, kFlvVideoTag = 9, kFlvScriptTag = 18 };

constexpr size_t kFlvFileHeaderSize = 9;
constexpr size_t kFlvTagHeaderSize = 11;
constexpr size_t kFlvPreviousTagSizeSize = 4;
constexpr uint8_t kFlvHeaderAudioFlag = 0x04;
constexpr uint8_t kFlvHeaderVideoFlag = 0x01;

constexpr int kFlvAacFormat = 10;
constexpr int kFlvSorensonCodec = 2;
constexpr int kFlvH264Codec = 7;
constexpr int kFlvHevcCodec = 12;  // not in the original format, but some writers use it
// An enhanced video header's codec: this bit above the FourCC.
constexpr int64_t kFlvFourCcCodec = int64_t(1) << 32;
constexpr uint32_t kFourCcAvc1 = 0x61766331;
constexpr uint32_t kFourCcHvc1 = 0x68766331;

enum class FlvHeaderStatus {
  kOk,
  kTooShort,
  kNoSignature,
  kBadVersion,
  kDataOffsetOutside,
  kReadFailed
};

struct FlvHeader {
  uint8_t version = 0;
  uint8_t flags = 0;        // kFlvHeaderAudioFlag, kFlvHeaderVideoFlag and reserved bits
  uint32_t dataOffset = 0;  // where the first PreviousTagSize starts
};

// Reads and judges the 9-byte file header at offset 0 of the reader's source.
FlvHeaderStatus ReadFlvHeader(BufferedReader& reader, FlvHeader* header);

// Enhanced video packet types.
enum FlvExPacketType : int {
  kFlvExSequenceStart = 0,
  kFlvExCodedFrames = 1,  // with a composition time
  kFlvExSequenceEnd = 2,
  kFlvExCodedFramesX = 3,  // without one
  kFlvExMetadata = 4,
  kFlvExMpeg2TsSequenceStart = 5,
};

// Legacy AVC/HEVC packet types.
enum FlvAvcPacketType : int {
  kFlvAvcSequenceHeader = 0,
  kFlvAvcNalu = 1,
  kFlvAvcEndOfSequence = 2
};

// What the first bytes of an audio or video body say.
struct FlvMediaHead {
  int64_t codec = -1;  // audio: the sound format; video: the codec id or kFlvFourCcCodec | FourCC
  int frameType = 0;   // video: 1 keyframe, 2 inter, 3 disposable, 4 generated keyframe, 5 command
  bool enhanced = false;  // video with the extended header (FourCC after the first byte)
  int packetType = -1;    // AAC/AVC/HEVC or enhanced packet type; -1 where the codec has none
  bool isConfiguration = false;  // sequence header/start/end or the like: no time of its own
  bool hasCompositionTime = false;
  int32_t compositionTime = 0;  // ms, signed
  uint32_t payloadOffset = 0;   // from the body start: where the codec's own data begins
};

struct FlvTag {
  uint64_t offset = 0;    // of the 11-byte tag header
  uint8_t firstByte = 0;  // reserved bits, the encryption bit and the type
  uint8_t type = 0;       // kFlvAudioTag, kFlvVideoTag, kFlvScriptTag (low five bits)
  bool encrypted = false;
  uint32_t dataSize = 0;
  uint32_t timestamp = 0;  // ms, with the extension byte as the top 8 bits
  uint32_t streamId = 0;
  uint64_t dataOffset = 0;  // the body's first byte
  FlvMediaHead media;       // filled for audio and video tags with a body
};

inline uint64_t TagBodyEnd(const FlvTag& tag) { return tag.dataOffset + tag.dataSize; }

enum class TagWalkStatus {
  kTag,                       // *tag holds the next tag; its body lies within the file
  kEnd,                       // the file ends after a PreviousTagSize, in step with the tags
  kEndAfterBody,              // the file ends right after a tag body, without its PreviousTagSize
  kTruncatedPreviousTagSize,  // the file ends before the first PreviousTagSize or inside one
  kPreviousTagSizeMismatch,   // a PreviousTagSize breaks the file's rule (see previousTagSize,
                              // expectedTagSize)
  kTruncatedTagHeader,        // fewer bytes than a tag header are left, and they start like one
  kZeroTail,                  // fewer bytes than a tag header are left, all zero
  kTrailingBytes,             // fewer bytes than a tag header are left, not a tag
  kZeroTagHeader,             // eleven zero bytes where a tag should start
  kUnknownTagType,            // a tag type other than audio, video, script (*tag holds the header)
  kTruncatedTagBody,          // the file ends inside the body (*tag holds the header)
  kReadFailed,                // the source could not give the bytes (see stopOffset, stopBytes)
};

// Things noticed on the last step that are not failures.
enum TagWalkNote : unsigned {
  kNoteFirstPreviousTagSizeNotZero = 1,  // the first PreviousTagSize is previousTagSize, not 0
  kNoteSizesCountBodyOnly = 2,  // this file's PreviousTagSize counts the body alone (seen here)
};

struct TagWalker {
  BufferedReader* reader = nullptr;
  uint64_t fileSize = 0;
  uint64_t offset = 0;  // the next PreviousTagSize
  bool first = true;
  uint32_t expectedTagSize = 0;  // header plus body of the tag before offset
  bool sizeRuleKnown = false;
  bool sizesCountBodyOnly = false;  // a writer whose every PreviousTagSize counts the body alone
  // The last step: the PreviousTagSize read, notes, and where a failing step stopped.
  uint64_t previousTagSizeOffset = 0;
  uint32_t previousTagSize = 0;
  unsigned notes = 0;
  uint64_t stopOffset = 0;
  uint64_t stopBytes = 0;
};

// Starts at the first PreviousTagSize (FlvHeader::dataOffset).
void StartTagWalk(TagWalker& walker, BufferedReader& reader, uint64_t dataOffset);

// Reads the PreviousTagSize before the next tag and that tag's header and first body bytes.
// The body itself is not read; the next call continues after it.
TagWalkStatus NextTag(TagWalker& walker, FlvTag* tag);

// Reads what an audio or video body's first bytes say; head holds min(dataSize, 8) bytes.
FlvMediaHead ReadMediaHead(uint8_t tagType, const uint8_t* head, size_t headSize,
                           uint32_t dataSize);

// Copies size bytes of the tag's body from offset (absolute, within the body) into dst.
bool ReadTagBody(TagWalker& walker, const FlvTag& tag, uint64_t offset, void* dst, size_t size);

// Points at the body bytes from offset (absolute) on, as many as the buffer holds up to the body's
// end, without a copy; *available says how many (0 with nullptr back when they could not be read).
// Walking a body chunk by chunk this way reads it once, in order, through the same buffer.
const uint8_t* PeekTagBody(TagWalker& walker, const FlvTag& tag, uint64_t offset,
                           size_t* available);

// A video tag that holds a decoder configuration record (AVC/HEVC sequence header, enhanced
// sequence start).
inline bool IsConfigurationRecord(const FlvMediaHead& media) {
  return media.packetType ==
             (media.enhanced ? int(kFlvExSequenceStart) : int(kFlvAvcSequenceHeader)) &&
         media.isConfiguration;
}
// A video tag that ends a sequence (AVC/HEVC end of sequence, enhanced sequence end).
inline bool IsSequenceEnd(const FlvMediaHead& media) {
  return media.packetType ==
             (media.enhanced ? int(kFlvExSequenceEnd) : int(kFlvAvcEndOfSequence)) &&
         media.isConfiguration;
}

// Called for each tag in file order, with its body unread; returning false stops the walk.
using TagVisitor = bool (*)(void* context, TagWalker& walker, const FlvTag& tag);

// Walks from the first PreviousTagSize to the end, calling visit for each whole tag. Returns how
// the walk ended (kTag when visit stopped it); walker.stopOffset says where. After
// kPreviousTagSizeMismatch the last tag visited is the one the broken PreviousTagSize follows.
TagWalkStatus ForEachTag(TagWalker& walker, BufferedReader& reader, uint64_t dataOffset,
                         TagVisitor visit, void* context);

// Whether a video tag carries length-prefixed H.264 or HEVC NAL units (or their configuration).
// Inline: it is asked twice for every video tag.
inline bool CarriesNalUnits(const FlvMediaHead& media) {
  if (media.enhanced)
    return media.codec == (kFlvFourCcCodec | kFourCcAvc1) ||
           media.codec == (kFlvFourCcCodec | kFourCcHvc1);
  return media.codec == kFlvH264Codec || media.codec == kFlvHevcCodec;
}
