// Looks inside H.264 and HEVC frames: walks their length-prefixed NAL units and finds zero runs.
// Valid NAL units never hold three zero bytes in a row (encoders insert emulation-prevention
// bytes), so a long zero run inside one is damage, as is a NAL length that runs past the frame's
// end. Zeros that reach a unit's end are the padding an H.264 byte stream may carry between units,
// which converters leave inside the unit before. Fed chunk by chunk, so a frame is read once, in
// order, straight from the reader's buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "flv_tags.h"

constexpr uint64_t kDamagingZeroRun = 64;

// The NAL length size (1, 2 or 4) an AVC or HEVC decoder configuration record gives, or 0 when the
// record is not one to trust (too short, another version, the invalid size 3).
int NalLengthSizeOf(bool hevc, const uint8_t* record, size_t size);

struct FrameDamage {
  // kNoConfiguration: a length-prefixed H.264/HEVC frame with no configuration record of its codec
  // before it, undecodable. kNoPictureStartCode: a Sorenson frame that does not start with one.
  // Both at the payload's first byte, with length 0.
  enum Kind { kZeroRun, kLengthPastFrame, kNoConfiguration, kNoPictureStartCode };
  Kind kind = kZeroRun;
  uint64_t offset = 0;  // where the run or the broken length field starts
  uint64_t length = 0;  // the run's length, or the NAL length the field gives
  uint64_t left = 0;    // for a broken length: the frame bytes left after the field
};

struct FrameScan {
  int lengthSize = 0;   // 0: no framing to walk, the zero run is the only test
  uint64_t offset = 0;  // of the next byte fed
  uint64_t end = 0;     // the frame's end
  void (*report)(void* context, const FrameDamage& damage) = nullptr;
  void* context = nullptr;
  // The NAL unit being walked, or the length field being gathered when nalLeft is 0.
  uint64_t nalLeft = 0;
  uint32_t lengthField = 0;
  int lengthBytes = 0;
  uint64_t lengthOffset = 0;
  // The zero bytes that end what was fed so far: a run starts inside a unit and goes on over any
  // zeroed length fields after it.
  uint64_t zeroRun = 0;
  uint64_t zeroRunStart = 0;
  // The run reached its unit's end: padding if the next length field is a real one (its leading
  // zeros are no damage), damage if a zeroed field comes first.
  bool runAtUnitEnd = false;
  bool runCrossedField = false;
  // Without framing, in a frame written with start codes: zeros closed by the 01 of a start code
  // are padding before the next unit.
  bool startCodes = false;
};

// Whether a frame's first bytes are a start code (00 00 01 or 00 00 00 01): Annex B framing,
// as some encoders send, which is then checked for zero runs only.
bool StartsWithStartCode(const uint8_t* bytes, size_t size);

// Starts on the frame payload [offset, end). lengthSize 0 checks zero runs only; startCodes is
// cleared (set it after this for Annex B frames).
void StartFrameScan(FrameScan& scan, int lengthSize, uint64_t offset, uint64_t end);

// Feeds the next size bytes of the payload (the caller keeps them in order).
void FeedFrameScan(FrameScan& scan, const uint8_t* bytes, size_t size);

// At the payload's end: a run that reaches it is padding; judges a length field cut by the end.
void FinishFrameScan(FrameScan& scan);

// Feeds a whole payload held in memory and finishes, with the same findings in the same order as
// feeding it in chunks, but less work: a frame without an all-zero 32-byte block can hold no
// damaging run (every run of 64 holds one), so only its length fields are followed. Right after
// StartFrameScan; size is the whole payload.
void ScanWholeFrame(FrameScan& scan, const uint8_t* bytes, size_t size);

// What the frames of a video stream are read with: the latest H.264/HEVC configuration record.
struct NalContext {
  int64_t codec = -1;  // the codec the record came with
  int lengthSize =
      0;  // its NAL length size; 0 while none is known (frames get the zero-run test only)
};

// Inline, as they are asked for every video tag.
// Whether a video tag holds coded H.264 or HEVC frames (not a configuration or sequence end).
inline bool IsCodedNalFrame(const FlvMediaHead& media) {
  if (!CarriesNalUnits(media) || media.isConfiguration) return false;
  if (!media.enhanced) return media.packetType == kFlvAvcNalu;
  return media.packetType == kFlvExCodedFramesX ||
         (media.packetType == kFlvExCodedFrames && media.hasCompositionTime);
}
inline bool IsHevcFrame(const FlvMediaHead& media) {
  return media.codec == kFlvHevcCodec || media.codec == (kFlvFourCcCodec | kFourCcHvc1);
}
// A Sorenson H.263 (codec id 2) picture, not a command frame.
inline bool IsSorensonFrame(const FlvMediaHead& media) {
  return !media.enhanced && media.codec == kFlvSorensonCodec && media.frameType != 5;
}
// A Sorenson picture starts with its 17-bit start code and a format version of 0 or 1.
bool StartsWithPictureStartCode(const uint8_t* bytes, size_t size);

using FrameDamageReport = void (*)(void* context, const FrameDamage& damage);

// Looks inside one video tag from NextTag: a configuration record updates *nal; an H.264 or HEVC
// coded frame is read whole, once, through the walker's buffer, and each damage found is reported.
// A length-prefixed frame before any configuration record is damage, and searched for zero runs
// only, as is one written with start codes. A Sorenson frame is read whole too: for its picture
// start code and for zero runs (its variable-length codes never make 64 zero bytes). Other codecs,
// command frames and encrypted tags are not read. Returns the damages found, or -1 when the body
// could not be read (walker.stopOffset, walker.stopBytes say where).
int CheckVideoFrame(TagWalker& walker, const FlvTag& tag, NalContext* nal, FrameDamageReport report,
                    void* context);
