// The NAL walk and the zero-run search, both streaming over the chunks the reader hands out.
#include "frame_walk.h"

#include <cstring>

namespace {

constexpr size_t kBlock = 32;

void Damage(FrameScan& scan, FrameDamage::Kind kind, uint64_t offset, uint64_t length,
            uint64_t left) {
  if (scan.report == nullptr) return;
  FrameDamage damage;
  damage.kind = kind;
  damage.offset = offset;
  damage.length = length;
  damage.left = left;
  scan.report(scan.context, damage);
}

void ForgetZeroRun(FrameScan& scan) {
  scan.zeroRun = 0;
  scan.runAtUnitEnd = false;
  scan.runCrossedField = false;
}

// A non-zero byte in a length field closes the run: right after its unit's end, the run was that
// unit's padding and the field's own leading zeros; past a zeroed field, it is damage.
void CloseZeroRunInField(FrameScan& scan) {
  bool padding = scan.runAtUnitEnd && !scan.runCrossedField;
  if (!padding && scan.zeroRun >= kDamagingZeroRun)
    Damage(scan, FrameDamage::kZeroRun, scan.zeroRunStart, scan.zeroRun, 0);
  ForgetZeroRun(scan);
}

// The run being measured, kept in registers while a stretch is scanned: the bytes may alias the
// scan.
struct Run {
  uint64_t length;
  uint64_t start;
};

// A run that the non-zero byte closing ends inside a unit: damage, unless it is the zeros before a
// start code (closing 0x01 in a frame written with them). closing is 0 when not looked at.
void EndRun(FrameScan& scan, Run& run, uint8_t closing) {
  bool beforeStartCode = scan.startCodes && closing == 1;
  if (run.length >= kDamagingZeroRun && !beforeStartCode)
    Damage(scan, FrameDamage::kZeroRun, run.start, run.length, 0);
  run.length = 0;
}

// A stretch shorter than a block: only a run going into it or out of it can matter, since one
// wholly inside it is shorter than the limit.
void ScanShortStretch(FrameScan& scan, Run& run, const uint8_t* bytes, size_t size,
                      uint64_t offset) {
  if (size == 0) return;
  size_t i = 0;
  if (run.length != 0) {
    while (i < size && bytes[i] == 0) i++;
    run.length += i;
    if (i == size) return;
    EndRun(scan, run, bytes[i]);
  }
  if (bytes[size - 1] != 0) return;
  size_t trailing = 0;
  while (trailing < size - i && bytes[size - 1 - trailing] == 0) trailing++;
  run.length = trailing;
  run.start = offset + size - trailing;
}

bool BlockIsZero(const uint8_t* block) {
  uint64_t words[4];
  std::memcpy(words, block, sizeof words);
  return (words[0] | words[1] | words[2] | words[3]) == 0;
}

// A block with a non-zero byte: it ends the run before it and may start the next.
void ScanMixedBlock(FrameScan& scan, Run& run, const uint8_t* block, uint64_t offset) {
  // Only a run that already has 33 bytes can reach the limit with this block's leading zeros.
  uint8_t closing = 0;
  if (run.length > kDamagingZeroRun - kBlock) {
    size_t leading = 0;
    while (block[leading] == 0) leading++;
    run.length += leading;
    closing = block[leading];
  }
  EndRun(scan, run, closing);
  size_t trailing = 0;
  while (block[kBlock - 1 - trailing] == 0) trailing++;
  if (trailing > 0) {
    run.length = trailing;
    run.start = offset + kBlock - trailing;
  }
}

// Every 64-byte run holds a whole 32-byte block aligned on the file offset. A block whose last byte
// is not zero, with no run going into it, can hold only a short run, so one byte per block decides
// for nearly all of them; the rest are tested whole and looked at byte by byte only where mixed.
void ScanForZeroRuns(FrameScan& scan, const uint8_t* bytes, size_t size, uint64_t offset) {
  Run run{scan.zeroRun, scan.zeroRunStart};
  size_t head = static_cast<size_t>((kBlock - (offset % kBlock)) % kBlock);
  if (head > size) head = size;
  ScanShortStretch(scan, run, bytes, head, offset);
  size_t i = head;
  for (; i + kBlock <= size; i += kBlock) {
    if (run.length == 0 && bytes[i + kBlock - 1] != 0) continue;
    if (BlockIsZero(bytes + i)) {
      if (run.length == 0) run.start = offset + i;
      run.length += kBlock;
    } else {
      ScanMixedBlock(scan, run, bytes + i, offset + i);
    }
  }
  ScanShortStretch(scan, run, bytes + i, size - i, offset + i);
  scan.zeroRun = run.length;
  scan.zeroRunStart = run.start;
}

// A complete length field at scan.lengthOffset opens the next unit.
void OpenUnit(FrameScan& scan, uint64_t length) {
  uint64_t after = scan.lengthOffset + static_cast<uint64_t>(scan.lengthSize);
  uint64_t left = scan.end - after;
  // A zero length is an empty unit, and zero padding after the last unit reads as a row of them.
  if (length > left) {
    Damage(scan, FrameDamage::kLengthPastFrame, scan.lengthOffset, length, left);
    length = left;  // the rest of the frame is this broken unit: still searched for zeros
  }
  scan.nalLeft = length;
}

uint32_t ReadNalLength(const uint8_t* bytes, int lengthSize) {
  if (lengthSize == 4) return ReadBigEndian32(bytes);
  if (lengthSize == 2) return ReadBigEndian16(bytes);
  return bytes[0];
}

// Gathers a length field; returns the bytes used. A complete field opens the next unit.
size_t TakeLengthBytes(FrameScan& scan, const uint8_t* bytes, size_t size) {
  size_t lengthSize = static_cast<size_t>(scan.lengthSize);
  // The usual case, a whole field with no zero run open: its bytes can neither end a run nor go on
  // with one, so the field is read in one go.
  if (scan.lengthBytes == 0 && scan.zeroRun == 0 && size >= lengthSize) {
    scan.lengthOffset = scan.offset;
    OpenUnit(scan, ReadNalLength(bytes, scan.lengthSize));
    return lengthSize;
  }
  size_t used = 0;
  if (scan.lengthBytes == 0) scan.lengthOffset = scan.offset;
  while (used < size && scan.lengthBytes < scan.lengthSize) {
    uint8_t byte = bytes[used++];
    scan.lengthField = (scan.lengthField << 8) | byte;
    scan.lengthBytes++;
    // A run from inside a unit goes on over zeroed length fields; zeros here never start one.
    if (byte != 0) {
      if (scan.zeroRun > 0) CloseZeroRunInField(scan);
    } else if (scan.zeroRun > 0) {
      scan.zeroRun++;
    }
  }
  if (scan.lengthBytes < scan.lengthSize) return used;
  if (scan.lengthField == 0 && scan.zeroRun > 0) scan.runCrossedField = true;
  uint64_t length = scan.lengthField;
  scan.lengthField = 0;
  scan.lengthBytes = 0;
  OpenUnit(scan, length);
  return used;
}

// Whether a damaging run may lie inside. Every run of 64 zeros holds exactly one byte at a file
// offset of 63 mod 64, and, beside it, one of the two 32-byte blocks the scan aligns there: the
// block that ends at that byte when the run starts at least 31 bytes before it, else the one right
// after it. So one byte a cache line decides for nearly all of a frame.
bool ZeroBlockBeside(const uint8_t* bytes, size_t size, size_t at) {
  if (at >= kBlock - 1 && BlockIsZero(bytes + at - (kBlock - 1))) return true;
  return at + kBlock < size && BlockIsZero(bytes + at + 1);
}

// Whether any of eight bytes is zero, without a branch for each.
inline bool AnyZeroByte(uint64_t bytes) {
  return ((bytes - 0x0101010101010101u) & ~bytes & 0x8080808080808080u) != 0;
}

// Inlined into the whole-frame walk: most frames of small video are a few cache lines.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline bool
MayHoldZeroRun(const uint8_t* bytes, size_t size, uint64_t offset) {
  constexpr size_t kLine = 2 * kBlock;
  size_t at = static_cast<size_t>((kLine - 1) - offset % kLine);
  // Eight lines a step: gathering their probe bytes into one word leaves one branch for them all.
  for (; at + 7 * kLine < size; at += 8 * kLine) {
    uint64_t probes = 0;
    for (size_t line = 0; line < 8; line++)
      probes |= uint64_t(bytes[at + line * kLine]) << (8 * line);
    if (!AnyZeroByte(probes)) continue;
    for (size_t line = 0; line < 8; line++) {
      if (bytes[at + line * kLine] == 0 && ZeroBlockBeside(bytes, size, at + line * kLine))
        return true;
    }
  }
  for (; at < size; at += kLine) {
    if (bytes[at] == 0 && ZeroBlockBeside(bytes, size, at)) return true;
  }
  return false;
}

// The length fields alone, for a frame that can hold no damaging run: the same findings, in the
// same order, as the walk unit by unit.
void FollowLengths(FrameScan& scan, const uint8_t* bytes, size_t size) {
  size_t lengthSize = static_cast<size_t>(scan.lengthSize);
  if (lengthSize == 0) return;
  size_t at = 0;
  while (size - at >= lengthSize) {
    uint64_t length = ReadNalLength(bytes + at, scan.lengthSize);
    uint64_t left = size - at - lengthSize;
    if (length > left) {
      Damage(scan, FrameDamage::kLengthPastFrame, scan.offset + at, length, left);
      return;
    }
    at += lengthSize + static_cast<size_t>(length);
  }
  // A length field cut by the frame's end: zeros are padding, anything else a unit that cannot fit.
  uint32_t field = 0;
  for (size_t i = at; i < size; i++) field = (field << 8) | bytes[i];
  if (field != 0) Damage(scan, FrameDamage::kLengthPastFrame, scan.offset + at, field, size - at);
}

}  // namespace

bool StartsWithPictureStartCode(const uint8_t* bytes, size_t size) {
  return size >= 3 && bytes[0] == 0 && bytes[1] == 0 && (bytes[2] & 0xF8) == 0x80;
}

int NalLengthSizeOf(bool hevc, const uint8_t* record, size_t size) {
  size_t needed = hevc ? 23 : 7;
  if (size < needed || record[0] != 1) return 0;
  int lengthSize = ((hevc ? record[21] : record[4]) & 3) + 1;
  return lengthSize == 3 ? 0 : lengthSize;
}

bool StartsWithStartCode(const uint8_t* bytes, size_t size) {
  if (size >= 3 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1) return true;
  return size >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 1;
}

void StartFrameScan(FrameScan& scan, int lengthSize, uint64_t offset, uint64_t end) {
  scan.lengthSize = lengthSize;
  scan.offset = offset;
  scan.end = end;
  scan.nalLeft = lengthSize == 0 ? end - offset : 0;
  scan.lengthField = 0;
  scan.lengthBytes = 0;
  scan.lengthOffset = offset;
  scan.zeroRun = 0;
  scan.zeroRunStart = offset;
  scan.runAtUnitEnd = false;
  scan.runCrossedField = false;
  scan.startCodes = false;
}

void FeedFrameScan(FrameScan& scan, const uint8_t* bytes, size_t size) {
  size_t i = 0;
  while (i < size) {
    if (scan.nalLeft == 0) {
      if (scan.lengthSize == 0) break;  // past the end given at the start
      size_t used = TakeLengthBytes(scan, bytes + i, size - i);
      i += used;
      scan.offset += used;
      continue;
    }
    size_t take = scan.nalLeft < size - i ? static_cast<size_t>(scan.nalLeft) : size - i;
    ScanForZeroRuns(scan, bytes + i, take, scan.offset);
    i += take;
    scan.offset += take;
    scan.nalLeft -= take;
    if (scan.nalLeft == 0 && scan.zeroRun > 0) scan.runAtUnitEnd = true;
  }
}

void FinishFrameScan(FrameScan& scan) {
  // Zeros that reach the frame's end are padding, whatever unit or field they lie in.
  ForgetZeroRun(scan);
  // A length field cut by the frame's end: zeros are padding, anything else a unit that cannot fit.
  if (scan.lengthSize > 0 && scan.lengthBytes > 0 && scan.lengthField != 0) {
    Damage(scan, FrameDamage::kLengthPastFrame, scan.lengthOffset, scan.lengthField,
           scan.end - scan.lengthOffset);
  }
  scan.lengthBytes = 0;
  scan.lengthField = 0;
}

namespace {

// The whole-frame scan, inlined where each frame of a stream goes through it.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline void
ScanWholeFrameInline(FrameScan& scan, const uint8_t* bytes, size_t size) {
  if (MayHoldZeroRun(bytes, size, scan.offset)) {
    FeedFrameScan(scan, bytes, size);
    FinishFrameScan(scan);
    return;
  }
  FollowLengths(scan, bytes, size);
  scan.offset += size;
  scan.nalLeft = 0;
}

}  // namespace

void ScanWholeFrame(FrameScan& scan, const uint8_t* bytes, size_t size) {
  ScanWholeFrameInline(scan, bytes, size);
}

namespace {

struct Counted {
  FrameDamageReport report;
  void* context;
  int count;
};

void CountAndPass(void* context, const FrameDamage& damage) {
  Counted& counted = *static_cast<Counted*>(context);
  counted.count++;
  if (counted.report != nullptr) counted.report(counted.context, damage);
}

int ReadFailure(TagWalker& walker, uint64_t offset, uint64_t bytes) {
  walker.stopOffset = offset;
  walker.stopBytes = bytes;
  return -1;
}

// The latest configuration record gives the NAL length size of the frames after it.
bool LearnNalLengthSize(TagWalker& walker, const FlvTag& tag, uint64_t start, NalContext* nal) {
  uint8_t record[23];
  uint64_t size = TagBodyEnd(tag) - start;
  size_t want = size < sizeof record ? static_cast<size_t>(size) : sizeof record;
  if (!ReadTagBody(walker, tag, start, record, want)) return false;
  nal->codec = tag.media.codec;
  nal->lengthSize = NalLengthSizeOf(IsHevcFrame(tag.media), record, want);
  return true;
}

// Feeds [start, end) of the tag's body chunk by chunk as the buffer hands it out, and finishes;
// false when the body could not be read.
bool ScanBodyInChunks(TagWalker& walker, const FlvTag& tag, FrameScan& scan, uint64_t start,
                      uint64_t end) {
  for (uint64_t offset = start; offset < end;) {
    size_t available = 0;
    const uint8_t* bytes = PeekTagBody(walker, tag, offset, &available);
    if (bytes == nullptr) {
      ReadFailure(walker, offset, end - offset);
      return false;
    }
    FeedFrameScan(scan, bytes, available);
    offset += available;
  }
  FinishFrameScan(scan);
  return true;
}

// Kept out of CheckVideoFrame, so that the H.264 walk there keeps its scan inlined.
#if defined(__GNUC__)
#define TARVIC_OUT_OF_LINE __attribute__((noinline))
#else
#define TARVIC_OUT_OF_LINE
#endif

// Sorenson frames are small: the start code, then the zero runs, through the same buffer.
TARVIC_OUT_OF_LINE int CheckSorensonFrame(TagWalker& walker, const FlvTag& tag,
                                          FrameDamageReport report, void* context) {
  uint64_t start = tag.dataOffset + 1;
  uint64_t end = TagBodyEnd(tag);
  if (start >= end) return 0;
  size_t firstSize = end - start < 3 ? static_cast<size_t>(end - start) : 3;
  const uint8_t* first = PeekBytes(*walker.reader, start, firstSize);
  if (first == nullptr) return ReadFailure(walker, start, end - start);
  Counted counted{report, context, 0};
  FrameScan scan;
  scan.report = CountAndPass;
  scan.context = &counted;
  StartFrameScan(scan, 0, start, end);
  if (!StartsWithPictureStartCode(first, firstSize))
    Damage(scan, FrameDamage::kNoPictureStartCode, start, 0, 0);
  const uint8_t* whole = HeldBytes(*walker.reader, start, end - start);
  size_t size = static_cast<size_t>(end - start);
  if (whole == nullptr) return ScanBodyInChunks(walker, tag, scan, start, end) ? counted.count : -1;
  // No framing to follow: only a frame that may hold a damaging run is walked.
  if (MayHoldZeroRun(whole, size, start)) {
    FeedFrameScan(scan, whole, size);
    FinishFrameScan(scan);
  }
  return counted.count;
}

}  // namespace

int CheckVideoFrame(TagWalker& walker, const FlvTag& tag, NalContext* nal, FrameDamageReport report,
                    void* context) {
  const FlvMediaHead& media = tag.media;
  if (tag.type != kFlvVideoTag || tag.encrypted || media.frameType == 5) return 0;
  if (IsSorensonFrame(media)) return CheckSorensonFrame(walker, tag, report, context);
  if (!CarriesNalUnits(media)) return 0;
  if (media.payloadOffset >= tag.dataSize) return 0;
  uint64_t start = tag.dataOffset + media.payloadOffset;
  uint64_t end = TagBodyEnd(tag);
  if (media.isConfiguration) {
    if (IsConfigurationRecord(media) && !LearnNalLengthSize(walker, tag, start, nal))
      return ReadFailure(walker, start, end - start);
    return 0;
  }
  if (!IsCodedNalFrame(media)) return 0;
  bool configured = nal->codec == media.codec;
  int lengthSize = configured ? nal->lengthSize : 0;
  // Small frames nearly always lie whole in the buffer: then one pointer serves the whole walk.
  const uint8_t* whole = HeldBytes(*walker.reader, start, end - start);
  size_t firstSize = end - start < 4 ? static_cast<size_t>(end - start) : 4;
  const uint8_t* first = whole != nullptr ? whole : PeekBytes(*walker.reader, start, firstSize);
  if (first == nullptr) return ReadFailure(walker, start, end - start);
  bool startCodes = StartsWithStartCode(first, firstSize);
  if (startCodes) lengthSize = 0;
  Counted counted{report, context, 0};
  FrameScan scan;
  scan.report = CountAndPass;
  scan.context = &counted;
  StartFrameScan(scan, lengthSize, start, end);
  scan.startCodes = startCodes;
  // Frames written with start codes carry their parameter sets themselves.
  if (!configured && !startCodes) Damage(scan, FrameDamage::kNoConfiguration, start, 0, 0);
  if (whole != nullptr) {
    ScanWholeFrameInline(scan, whole, static_cast<size_t>(end - start));
    return counted.count;
  }
  return ScanBodyInChunks(walker, tag, scan, start, end) ? counted.count : -1;
}
