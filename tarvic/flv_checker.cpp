// Walks an FLV file tag by tag, reading only headers and first payload bytes, and decides the verdict.
#include "flv_checker.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Turns the bytes of one FLV file into a list of findings and a single exit code. CheckFlv sets up
// one Walk, which the steps share, and runs them in a fixed order: file header, tags, then checks
// on the totals. The tag steps fill the audio and video summaries and the metadata in CheckResult;
// the later checks compare those figures, so they run just when the tag walk reached the end of
// the file in step. Each finding goes through Report, which merges the exit code of its kind into
// the verdict and limits how many of a kind are stored.
struct KindInfo {
  FindingKind kind;
  // Kinds that warn or inform carry kExitSound, which leaves the verdict as it was.
  int exitCode;
  Severity severity;
};

// InfoOf uses the enum value as the index into this table, so the rows must stand in the order in
// which FindingKind declares its values. A new kind needs its row at the same position, or kinds
// take each other's exit code and severity.
const KindInfo kKinds[] = {
    {FindingKind::kFileTooShort, kExitNotFlv, Severity::kError},
    {FindingKind::kNoSignature, kExitNotFlv, Severity::kError},
    {FindingKind::kBadVersion, kExitNotFlv, Severity::kError},
    {FindingKind::kDataOffsetOutside, kExitNotFlv, Severity::kError},
    {FindingKind::kTruncatedPreviousTagSize, kExitTruncated, Severity::kError},
    {FindingKind::kTruncatedTagHeader, kExitTruncated, Severity::kError},
    {FindingKind::kTruncatedTagBody, kExitTruncated, Severity::kError},
    {FindingKind::kPreviousTagSizeMismatch, kExitDamaged, Severity::kError},
    {FindingKind::kUnknownTagType, kExitDamaged, Severity::kError},
    {FindingKind::kZeroFilled, kExitDamaged, Severity::kError},
    {FindingKind::kTrailingBytes, kExitDamaged, Severity::kError},
    {FindingKind::kDurationMismatch, kExitIncomplete, Severity::kError},
    {FindingKind::kNoMedia, kExitNoMedia, Severity::kError},
    {FindingKind::kAudioBackwards, kExitBackwards, Severity::kError},
    {FindingKind::kVideoBackwards, kExitBackwards, Severity::kError},
    {FindingKind::kReadFailed, kExitUnjudged, Severity::kError},
    {FindingKind::kSizeChanged, kExitUnjudged, Severity::kError},
    {FindingKind::kOpenFailed, kExitUnjudged, Severity::kError},
    {FindingKind::kInUse, kExitInUse, Severity::kError},
    {FindingKind::kLongHeader, kExitSound, Severity::kInfo},
    {FindingKind::kHeaderReservedBits, kExitSound, Severity::kWarning},
    {FindingKind::kFirstPreviousTagSizeNotZero, kExitSound, Severity::kWarning},
    {FindingKind::kPreviousTagSizeWithoutHeader, kExitSound, Severity::kWarning},
    {FindingKind::kNoFinalPreviousTagSize, kExitSound, Severity::kInfo},
    {FindingKind::kTagReservedBits, kExitSound, Severity::kWarning},
    {FindingKind::kEncryptedTag, kExitSound, Severity::kWarning},
    {FindingKind::kStreamIdNotZero, kExitSound, Severity::kWarning},
    {FindingKind::kZeroLengthBody, kExitSound, Severity::kWarning},
    {FindingKind::kNoMetaData, kExitSound, Severity::kWarning},
    {FindingKind::kMetaDataUnparsable, kExitSound, Severity::kWarning},
    {FindingKind::kMetaDataTooLarge, kExitSound, Severity::kWarning},
    {FindingKind::kMetaDataRepeated, kExitSound, Severity::kInfo},
    {FindingKind::kDurationNotJudged, kExitSound, Severity::kInfo},
    {FindingKind::kMetaDataDisagrees, kExitSound, Severity::kWarning},
    {FindingKind::kHeaderFlagMismatch, kExitSound, Severity::kWarning},
    {FindingKind::kNoKeyframe, kExitSound, Severity::kWarning},
    {FindingKind::kCodecChange, kExitSound, Severity::kWarning},
    {FindingKind::kAudioVideoDrift, kExitSound, Severity::kWarning},
    {FindingKind::kStreamSummary, kExitSound, Severity::kInfo},
};
// Comparing the counts catches a forgotten row at compile time. Two swapped rows still pass, so
// their order has to be checked by hand.
static_assert(sizeof kKinds / sizeof kKinds[0] == static_cast<size_t>(FindingKind::kCount),
              "every finding kind has a row");

struct Verdict {
  int exitCode;
  const char* text;
};

// VerdictText searches this table by exit code, so unlike in kKinds the order of the rows does not
// matter.
const Verdict kVerdicts[] = {
    {kExitSound, "sound"},
    {kExitNotFlv, "not an FLV file"},
    {kExitTruncated, "truncated"},
    {kExitDamaged, "damaged structure"},
    {kExitIncomplete, "incomplete: the stream and its metadata duration differ"},
    {kExitNoMedia, "no media"},
    {kExitBackwards, "timestamps run backwards"},
    {kExitUnjudged, "could not be judged"},
    {kExitUsage, "usage error"},
    {kExitInUse, "in use by another program"},
};

// The index is the upper four bits of the first audio byte, so 16 entries cover each value it can
// have.
const char* const kAudioFormatNames[16] = {
    "PCM", "ADPCM", "MP3", "PCM little-endian", "Nellymoser 16 kHz", "Nellymoser 8 kHz", "Nellymoser",
    "G.711 A-law", "G.711 mu-law", "reserved", "AAC", "Speex", "multichannel", "Opus", "MP3 8 kHz",
    "device-specific"};

// The index is the lower four bits of the first video byte in the older header form. Ids without a
// name here print their number.
const char* const kVideoCodecNames[16] = {
    "codec 0", "JPEG", "Sorenson H.263", "screen video", "On2 VP6", "On2 VP6 alpha", "screen video 2", "H.264",
    "codec 8", "codec 9", "codec 10", "codec 11", "HEVC", "codec 13", "codec 14", "codec 15"};

// Codec names for the report; a FourCC from the extended video header reads as itself.
std::string CodecName(const StreamSummary& stream, bool isAudio) {
  // The codec stays at -1 when no tag gave a readable one, for example when each audio tag was
  // empty or encrypted.
  if (stream.codec < 0) return "unknown codec";
  if (stream.codec < 16) return isAudio ? kAudioFormatNames[stream.codec] : kVideoCodecNames[stream.codec];
  std::string fourcc;
  // Takes four characters from the highest byte down. For 0x168766331 the shifts give 68, 76, 63
  // and 31, which reads hvc1; the marker in bit 32 is masked away.
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = static_cast<char>((stream.codec >> shift) & 0xFF);
    // A byte outside printable ASCII becomes a question mark, so a damaged FourCC puts no control
    // characters into the report.
    fourcc += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return fourcc;
}

enum TagType : uint8_t { kAudioTag = 8, kVideoTag = 9, kScriptTag = 18 };

constexpr size_t kFileHeaderSize = 9;
// One byte of type and flags, three of body size, four of timestamp and three of stream id.
constexpr size_t kTagHeaderSize = 11;
constexpr int kAacFormat = 10;
constexpr uint32_t kDriftWarningMs = 5000;
// Without a cap, a video with one picture every ten seconds would get 15 seconds of slack and hide
// a large gap in the duration.
constexpr double kFrameSlackCapSeconds = 2.0;

// Rare paths kept out of the per-tag loop, so its values stay in registers.
#if defined(__GNUC__)
#define TARVIC_COLD __attribute__((noinline, cold))
#else
#define TARVIC_COLD
#endif

// The state of one run, passed by reference to each step. The options and the result belong to
// CheckFlv and must outlive it.
struct Walk {
  const CheckOptions* options = nullptr;
  CheckResult* result = nullptr;
  BufferedReader reader;
  std::vector<uint8_t> scriptBody;  // grows to kScriptBodyLimit at most
  // Counts each finding, also those past the storage limit, so a later step can ask whether a kind
  // occurred at all.
  uint32_t kindCounts[static_cast<size_t>(FindingKind::kCount)] = {};
  bool stopped = false;  // framing lost or a read failed: nothing after this can be trusted
  // Set at the first PreviousTagSize after a tag; from then on sizesLeaveOutHeader no longer
  // changes.
  bool sizeRuleKnown = false;
  bool sizesLeaveOutHeader = false;  // a writer whose every PreviousTagSize counts the body alone
};

const KindInfo& InfoOf(FindingKind kind) { return kKinds[static_cast<size_t>(kind)]; }

#if defined(__GNUC__)
// The format is parameter 4 and its values start at 5. This lets the compiler check each call's
// arguments against its format string.
__attribute__((format(printf, 4, 5)))
#endif
void Report(Walk& walk, uint64_t offset, FindingKind kind, const char* format, ...) {
  CheckResult& result = *walk.result;
  // Merged before the limit below is applied, so a finding that is left out of the list still
  // counts towards the verdict.
  result.exitCode = CombineExitCodes(result.exitCode, InfoOf(kind).exitCode);
  uint32_t& count = walk.kindCounts[static_cast<size_t>(kind)];
  // With a limit of five, the sixth finding of a kind and those after it raise findingsLeftOut and
  // are not formatted.
  if (++count > kFindingsPerKind) {
    result.findingsLeftOut++;
    return;
  }
  char text[320];
  va_list args;
  va_start(args, format);
  // vsnprintf cuts a longer message at 319 characters and still ends it with a zero byte.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  result.findings.push_back(Finding{offset, kind, text});
}

// The %llu format needs exactly unsigned long long, while uint64_t is unsigned long on some
// platforms.
unsigned long long Ull(uint64_t value) { return static_cast<unsigned long long>(value); }

// Sets stopped as well as reporting, because CheckAudioTag, CheckVideoTag and CheckScriptTag
// return nothing; CheckTag learns of a failed read through this flag.
TARVIC_COLD void ReportReadFailure(Walk& walk, uint64_t offset, size_t size) {
  Report(walk, offset, FindingKind::kReadFailed, "could not read %llu bytes here", Ull(size));
  walk.stopped = true;
}

bool Read(Walk& walk, uint64_t offset, void* dst, size_t size) {
  if (ReadBytes(walk.reader, offset, dst, size)) return true;
  ReportReadFailure(walk, offset, size);
  return false;
}

// A few bytes straight from the buffer, without a copy.
const uint8_t* Peek(Walk& walk, uint64_t offset, size_t size) {
  // A null result has already been reported and has stopped the walk, so callers just return. The
  // pointer leads into the reader's buffer and is not owned by the caller.
  const uint8_t* bytes = PeekBytes(walk.reader, offset, size);
  if (bytes == nullptr) ReportReadFailure(walk, offset, size);
  return bytes;
}

// Returns the data offset, or 0 when the file is not an FLV file.
uint64_t CheckFileHeader(Walk& walk) {
  // Returning 0 for failure is unambiguous, since an accepted data offset is at least 9.
  uint64_t size = walk.result->fileSize;
  if (size < kFileHeaderSize) {
    Report(walk, 0, FindingKind::kFileTooShort, "the file has %llu bytes, fewer than an FLV header", Ull(size));
    return 0;
  }
  uint8_t header[kFileHeaderSize];
  if (!Read(walk, 0, header, sizeof header)) return 0;
  if (std::memcmp(header, "\x46\x4C\x56", 3) != 0) {
    Report(walk, 0, FindingKind::kNoSignature, "no FLV signature");
    return 0;
  }
  if (header[3] != 1) {
    Report(walk, 3, FindingKind::kBadVersion, "version %u; only version 1 exists", header[3]);
    return 0;
  }
  // The mask 0xFA leaves out bit 0 for video and bit 2 for audio. Flags of 0x05 pass, while 0x07
  // leaves 0x02 and is reported; the walk goes on either way.
  if (header[4] & 0xFA) {
    Report(walk, 4, FindingKind::kHeaderReservedBits, "reserved header flag bits are set (0x%02X)", header[4]);
  }
  uint64_t dataOffset = ReadBigEndian32(header + 5);
  // An offset equal to the file size is let through here. WalkTags then finds nothing left and
  // reports the missing first PreviousTagSize.
  if (dataOffset < kFileHeaderSize || dataOffset > size) {
    Report(walk, 5, FindingKind::kDataOffsetOutside, "data offset %llu points outside the file", Ull(dataOffset));
    return 0;
  }
  if (dataOffset > kFileHeaderSize) {
    Report(walk, 5, FindingKind::kLongHeader, "header is %llu bytes long; the extra bytes are skipped",
           Ull(dataOffset));
  }
  return dataOffset;
}

void NoteTimestamp(Walk& walk, StreamSummary& stream, uint32_t timestamp, int32_t compositionOffset, uint64_t offset,
                   bool isAudio) {
  // Widened to 64 bits before adding, so a negative offset cannot wrap: timestamp 0 with offset
  // -40 gives -40.
  int64_t presentation = int64_t(timestamp) + compositionOffset;
  // The first timed tag sets the starting values and skips the comparison below, as there is no
  // earlier timestamp yet. Without this the minimum would stay at its default 0 for a stream that
  // starts later.
  if (stream.timedTags == 0) {
    stream.firstTimestamp = stream.minTimestamp = stream.maxTimestamp = timestamp;
    stream.maxPresentation = presentation;
  } else if (timestamp < stream.previousTimestamp) {
    stream.backwards = true;
    Report(walk, offset, isAudio ? FindingKind::kAudioBackwards : FindingKind::kVideoBackwards,
           "%s timestamp %u ms comes after %u ms", isAudio ? "audio" : "video", timestamp,
           stream.previousTimestamp);
  }
  if (timestamp < stream.minTimestamp) stream.minTimestamp = timestamp;
  if (timestamp > stream.maxTimestamp) stream.maxTimestamp = timestamp;
  if (presentation > stream.maxPresentation) stream.maxPresentation = presentation;
  // The next tag is compared with this one and not with the maximum, so one jump back is reported
  // once. For 5000, 100, 200 only the step to 100 is a finding. Equal timestamps are accepted.
  stream.previousTimestamp = timestamp;
  stream.timedTags++;
}

// Leaves stream.codec at the first codec, which the summary and the metadata comparison then use.
TARVIC_COLD void ReportCodecChange(Walk& walk, StreamSummary& stream, int64_t codec, uint64_t offset, const char* what) {
  stream.codecChanged = true;
  Report(walk, offset, FindingKind::kCodecChange, "%s codec changes from %lld to %lld", what,
         static_cast<long long>(stream.codec), static_cast<long long>(codec));
}

void NoteCodec(Walk& walk, StreamSummary& stream, int64_t codec, uint64_t offset, const char* what) {
  if (stream.codec == -1) {
    stream.codec = codec;
    return;
  }
  // After the first change codecChanged suppresses further reports, so a file that switches back
  // and forth gives one finding per stream.
  if (codec != stream.codec && !stream.codecChanged) ReportCodecChange(walk, stream, codec, offset, what);
}

void CheckAudioTag(Walk& walk, uint64_t bodyOffset, uint32_t dataSize, uint32_t timestamp, bool encrypted) {
  StreamSummary& audio = walk.result->audio;
  // Counted before anything else, so an empty or encrypted tag still shows that the file has
  // audio. The header flag and metadata checks rely on this count.
  audio.tags++;
  if (dataSize == 0) return;
  // CheckTag has made sure that the body lies inside the file. A one-byte body gets one byte
  // peeked, because the next byte is no longer part of it.
  const uint8_t* head = Peek(walk, bodyOffset, dataSize >= 2 ? 2 : 1);
  if (head == nullptr) return;
  int format = head[0] >> 4;
  if (!encrypted) NoteCodec(walk, audio, format, bodyOffset, "audio");
  // An AAC tag whose second byte is 0 holds the decoder configuration and no sound, so its
  // timestamp must not count as a frame. For a body starting AF 00 the format is 10 and the tag is
  // skipped; AF 01 is timed.
  bool isConfiguration = !encrypted && format == kAacFormat && dataSize >= 2 && head[1] == 0;
  // The finding points at the tag header, where the timestamp stands, and not at the body.
  if (!isConfiguration) NoteTimestamp(walk, audio, timestamp, 0, bodyOffset - kTagHeaderSize, true);
}

// For H.264 and HEVC a packet type and a three-byte composition offset follow the first byte;
// other ids in the older header form have no such fields.
bool CarriesPacketType(int codecId) { return codecId == 7 || codecId == 12; }

void CheckVideoTag(Walk& walk, uint64_t bodyOffset, uint32_t dataSize, uint32_t timestamp, bool encrypted) {
  StreamSummary& video = walk.result->video;
  video.tags++;
  if (dataSize == 0) return;
  // Five bytes hold either the first byte and a FourCC, or the first byte, a packet type and the
  // composition offset. A shorter body limits what is looked at below.
  size_t headSize = dataSize < 5 ? dataSize : 5;
  const uint8_t* head = Peek(walk, bodyOffset, headSize);
  if (head == nullptr) return;
  int frameType;
  bool isConfiguration = false;
  bool hasCompositionOffset = false;
  int64_t codec;
  // The top bit tells the two header forms apart, and with it the meaning of the low four bits: a
  // packet type here, a codec id otherwise.
  if (head[0] & 0x80) {
    // The extended header: a packet type in the low bits and a FourCC after the first byte.
    frameType = (head[0] >> 4) & 7;
    int packetType = head[0] & 0x0F;
    // These packet types are sequence start, sequence end, metadata and the MPEG-2 TS sequence
    // start. None of them holds a picture.
    isConfiguration = packetType == 0 || packetType == 2 || packetType == 4 || packetType == 5;
    hasCompositionOffset = packetType == 1 && dataSize >= 8;
    // Bit 32 marks a FourCC, keeping it apart from the older ids 0 to 15 and from -1. A body too
    // short for the FourCC keeps the marker alone and prints as four question marks.
    codec = headSize >= 5 ? (int64_t(1) << 32) | ReadBigEndian32(head + 1) : int64_t(1) << 32;
  } else {
    // A first byte of 0x17 gives frame type 1 and codec 7, a key frame of H.264; 0x27 gives type 2
    // with the same codec.
    frameType = head[0] >> 4;
    codec = head[0] & 0x0F;
    bool carriesPacketType = CarriesPacketType(static_cast<int>(codec)) && headSize >= 2;
    // Packet type 0 is the decoder configuration and 2 the end of the sequence; type 1 holds coded
    // pictures.
    isConfiguration = carriesPacketType && (head[1] == 0 || head[1] == 2);
    hasCompositionOffset = carriesPacketType && head[1] == 1 && headSize >= 5;
  }
  int32_t compositionOffset = 0;
  if (hasCompositionOffset && !encrypted) {
    const uint8_t* field = head + 2;
    if (head[0] & 0x80) {
      // With the extended header the offset stands behind the FourCC, at bytes 5 to 7, which is
      // past the five bytes peeked before.
      field = Peek(walk, bodyOffset + 5, 3);
      if (field == nullptr) return;
    }
    // Extends the sign of a 24-bit number by moving it to the top and back. 0xFFFFD8 becomes
    // 0xFFFFD800, which is -10240, and the shift right gives -40.
    compositionOffset = static_cast<int32_t>(ReadBigEndian24(field) << 8) >> 8;
  }
  if (encrypted) return;
  NoteCodec(walk, video, codec, bodyOffset, "video");
  if (frameType == 1 || frameType == 4) video.keyframes++;
  // Command frames carry no picture and configuration tags no time of their own.
  if (frameType != 5 && !isConfiguration) NoteTimestamp(walk, video, timestamp, compositionOffset, bodyOffset - kTagHeaderSize, false);
}

TARVIC_COLD void CheckScriptTag(Walk& walk, uint64_t bodyOffset, uint32_t dataSize) {
  CheckResult& result = *walk.result;
  result.scriptTags++;
  if (dataSize == 0) return;
  // Checked before the buffer grows, so a damaged size field cannot ask for up to 16 MB. A body of
  // exactly 1048576 bytes is still read.
  if (dataSize > kScriptBodyLimit) {
    Report(walk, bodyOffset, FindingKind::kMetaDataTooLarge,
           "script tag of %u bytes is over the %u bytes read; not checked", dataSize,
           static_cast<unsigned>(kScriptBodyLimit));
    return;
  }
  // The buffer belongs to the Walk, so later script tags reuse its memory.
  walk.scriptBody.resize(dataSize);
  if (!Read(walk, bodyOffset, walk.scriptBody.data(), dataSize)) return;
  MetaData meta;
  ScriptKind kind = ParseScriptTag(walk.scriptBody.data(), dataSize, &meta);
  if (kind == ScriptKind::kUnparsable) {
    Report(walk, bodyOffset, FindingKind::kMetaDataUnparsable, "script tag could not be parsed; its values are ignored");
  } else if (kind == ScriptKind::kMetaData) {
    // The first onMetaData wins; a later one is reported and its values are dropped. Script tags
    // of other kinds pass without a finding.
    if (result.hasMetaData) {
      Report(walk, bodyOffset, FindingKind::kMetaDataRepeated, "another onMetaData; the first one is used");
      return;
    }
    result.hasMetaData = true;
    result.meta = meta;
  }
}

bool IsKnownTagType(uint8_t type) { return type == kAudioTag || type == kVideoTag || type == kScriptTag; }

bool AllZero(const uint8_t* bytes, size_t size) {
  for (size_t i = 0; i < size; i++) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// Fewer bytes than a tag header after the last tag: a cut tag if they start like one, junk otherwise.
TARVIC_COLD void CheckShortTail(Walk& walk, uint64_t offset, size_t left) {
  // The caller passes 1 to 10 bytes: WalkTags has returned already when nothing is left, so
  // tail[0] is valid.
  uint8_t tail[kTagHeaderSize];
  if (!Read(walk, offset, tail, left)) return;
  // The order of the tests matters for the verdict: a cut tag is truncation, the other two are
  // damage. A tail of 09 00 00 starts like a video tag, 00 00 is zero filling, and 41 has the
  // unknown type 1 and is junk.
  if (IsKnownTagType(tail[0] & 0x1F) && (tail[0] & 0xC0) == 0) {
    Report(walk, offset, FindingKind::kTruncatedTagHeader, "the file ends inside a tag header (%llu of 11 bytes)",
           Ull(left));
  } else if (AllZero(tail, left)) {
    Report(walk, offset, FindingKind::kZeroFilled, "%llu zero bytes after the last tag", Ull(left));
  } else {
    Report(walk, offset, FindingKind::kTrailingBytes, "%llu bytes after the last tag are not a tag", Ull(left));
  }
}

// Checks one tag header and its body; returns false when the walk cannot go on.
bool CheckTag(Walk& walk, uint64_t offset, uint32_t* tagSize) {
  uint64_t size = walk.result->fileSize;
  uint64_t left = size - offset;
  if (left < kTagHeaderSize) {
    CheckShortTail(walk, offset, static_cast<size_t>(left));
    return false;
  }
  const uint8_t* header = Peek(walk, offset, kTagHeaderSize);
  if (header == nullptr) return false;
  // The low five bits are the type, 0x20 marks encryption and the top two bits are reserved.
  uint8_t type = header[0] & 0x1F;
  if (!IsKnownTagType(type)) {
    // Type 0 is not a known type, so a zeroed stretch arrives here. Either way the walk must end,
    // because the size field cannot be relied on to find the next tag.
    if (AllZero(header, kTagHeaderSize)) {
      Report(walk, offset, FindingKind::kZeroFilled, "zero bytes where a tag should start");
    } else {
      Report(walk, offset, FindingKind::kUnknownTagType, "unknown tag type %u", type);
    }
    return false;
  }
  if (header[0] & 0xC0) {
    Report(walk, offset, FindingKind::kTagReservedBits, "reserved tag bits are set (0x%02X)", header[0]);
  }
  uint32_t dataSize = ReadBigEndian24(header + 1);
  // The fourth timestamp byte holds the highest eight bits. Bytes 00 00 10 followed by 01 give
  // 0x01000010, or 16777232 ms.
  uint32_t timestamp = ReadBigEndian24(header + 4) | (uint32_t(header[7]) << 24);
  uint32_t streamId = ReadBigEndian24(header + 8);
  uint64_t bodyOffset = offset + kTagHeaderSize;
  // Written as a subtraction so that nothing can overflow; at least 11 bytes were left, so
  // bodyOffset is not past the end. A body that ends exactly with the file is accepted.
  if (dataSize > size - bodyOffset) {
    Report(walk, offset, FindingKind::kTruncatedTagBody, "the file ends inside a tag body (%llu of %u bytes)",
           Ull(size - bodyOffset), dataSize);
    return false;
  }
  if (streamId != 0) Report(walk, offset, FindingKind::kStreamIdNotZero, "stream id %u instead of 0", streamId);
  bool encrypted = (header[0] & 0x20) != 0;
  if (encrypted) Report(walk, offset, FindingKind::kEncryptedTag, "encrypted tag; its payload is not checked");
  if (dataSize == 0) Report(walk, offset, FindingKind::kZeroLengthBody, "tag of type %u has an empty body", type);
  if (type == kAudioTag) CheckAudioTag(walk, bodyOffset, dataSize, timestamp, encrypted);
  if (type == kVideoTag) CheckVideoTag(walk, bodyOffset, dataSize, timestamp, encrypted);
  if (type == kScriptTag && !encrypted) CheckScriptTag(walk, bodyOffset, dataSize);
  *tagSize = static_cast<uint32_t>(kTagHeaderSize) + dataSize;
  // A read failure inside one of the body checks shows up here. The caller uses tagSize just when
  // the result is true.
  return !walk.stopped;
}

// The first PreviousTagSize after a tag sets the rule for the file: the whole tag, or (as some
// writers have it) the body alone. Either kept throughout plays fine; a break in it is damage.
bool PreviousTagSizeFits(Walk& walk, uint64_t offset, uint32_t previous, uint32_t expected) {
  bool whole = previous == expected;
  // Widened so that a damaged value near the 32-bit limit cannot wrap to a match. For a body of
  // 100 bytes expected is 111: a stored 111 is the whole tag, a stored 100 the body alone.
  bool bodyOnly = uint64_t(previous) + kTagHeaderSize == expected;
  if (!walk.sizeRuleKnown) {
    walk.sizeRuleKnown = true;
    // If the first value fits neither rule, the whole-tag rule is set and the result is false,
    // which ends the walk as damage.
    walk.sizesLeaveOutHeader = !whole && bodyOnly;
    if (walk.sizesLeaveOutHeader) {
      Report(walk, offset, FindingKind::kPreviousTagSizeWithoutHeader,
             "PreviousTagSize counts the tag body only, without its 11-byte header");
    }
  }
  return walk.sizesLeaveOutHeader ? bodyOnly : whole;
}

// PreviousTagSize, tag, PreviousTagSize, tag... A file may end after a tag or after its PreviousTagSize.
// Returns true when the walk reached the end of the file in step with the tags.
bool WalkTags(Walk& walk, uint64_t dataOffset) {
  uint64_t size = walk.result->fileSize;
  uint64_t offset = dataOffset;
  // Size of the tag just passed, header included; it has no meaning until the first tag is behind.
  uint32_t expected = 0;
  bool first = true;
  for (;;) {
    // Cannot wrap, because each step moves past bytes already known to lie inside the file.
    uint64_t left = size - offset;
    if (left == 0 && first) {
      Report(walk, offset, FindingKind::kTruncatedPreviousTagSize, "the file ends before its first PreviousTagSize");
      return false;
    }
    if (left == 0) {
      Report(walk, offset, FindingKind::kNoFinalPreviousTagSize, "the last tag has no PreviousTagSize after it");
      return true;
    }
    if (left < 4) {
      Report(walk, offset, FindingKind::kTruncatedPreviousTagSize,
             "the file ends inside a PreviousTagSize (%llu of 4 bytes)", Ull(left));
      return false;
    }
    const uint8_t* field = Peek(walk, offset, 4);
    if (field == nullptr) return false;
    uint32_t previous = ReadBigEndian32(field);
    // A wrong first value is a warning and the walk goes on, since there is no tag before it to
    // compare with. Later mismatches mean the position is in doubt and end the walk.
    if (first && previous != 0) {
      Report(walk, offset, FindingKind::kFirstPreviousTagSizeNotZero, "the first PreviousTagSize is %u, not 0",
             previous);
    } else if (!first && !PreviousTagSizeFits(walk, offset, previous, expected)) {
      Report(walk, offset, FindingKind::kPreviousTagSizeMismatch,
             "PreviousTagSize %u does not match the tag before it (%u bytes)", previous, expected);
      return false;
    }
    first = false;
    // With a data offset of 9 the first tag starts at 13; if its body has 100 bytes, the next
    // PreviousTagSize is at 13 + 111 = 124.
    offset += 4;
    if (offset == size) return true;
    uint32_t tagSize = 0;
    if (!CheckTag(walk, offset, &tagSize)) return false;
    offset += tagSize;
    expected = tagSize;
  }
}

bool HasTimedFrames(const StreamSummary& stream) { return stream.timedTags > 0; }

// The mean time between frames: the last frame lasts about that long past its timestamp.
double MeanFrameSeconds(const StreamSummary& stream) {
  // One frame has no interval, and the early return also keeps the divisor below from being zero.
  // With 101 frames from 0 to 4000 ms the result is 4.0 / 100 = 0.04 s.
  if (stream.timedTags < 2) return 0;
  return (stream.maxTimestamp - stream.minTimestamp) / 1000.0 / static_cast<double>(stream.timedTags - 1);
}

void CheckDuration(Walk& walk) {
  CheckResult& result = *walk.result;
  const MetaData& meta = result.meta;
  if (!meta.hasDuration) {
    Report(walk, 0, FindingKind::kDurationNotJudged, "onMetaData has no duration");
    return;
  }
  // Written as a negated comparison so that NaN, for which each comparison is false, is caught
  // together with zero and negative values.
  if (!(meta.duration > 0) || !std::isfinite(meta.duration)) {
    Report(walk, 0, FindingKind::kDurationNotJudged, "onMetaData duration is %g; nothing to compare", meta.duration);
    return;
  }
  const StreamSummary& audio = result.audio;
  const StreamSummary& video = result.video;
  if (!HasTimedFrames(audio) && !HasTimedFrames(video)) return;
  int64_t first = INT64_MAX;
  int64_t last = INT64_MIN;
  // Measures both streams together, from the earliest timestamp to the latest presentation time. A
  // stream without timed frames is skipped, as its zeros would pull the start back to 0.
  for (const StreamSummary* stream : {&audio, &video}) {
    if (!HasTimedFrames(*stream)) continue;
    if (stream->minTimestamp < first) first = stream->minTimestamp;
    if (stream->maxPresentation > last) last = stream->maxPresentation;
  }
  if (last <= first) {
    Report(walk, 0, FindingKind::kDurationNotJudged, "all frames share one timestamp; the duration cannot be measured");
    return;
  }
  double span = (last - first) / 1000.0;
  // The last frame lasts about a frame, and frame lengths vary: allow one and a half.
  double slack = 1.5 * std::fmax(MeanFrameSeconds(audio), MeanFrameSeconds(video));
  // With 40 ms frames the slack is 0.06 s, so the default margin of 2 s allows 2.31 s of
  // difference. Frames 2 s apart would give 3 s and are held to 2 s.
  if (slack > kFrameSlackCapSeconds) slack = kFrameSlackCapSeconds;
  // A quarter second more covers rounding and encoder delay when the margin is 0.
  double allowed = walk.options->durationMarginSeconds + slack + 0.25;
  // Some writers count the duration from time zero rather than from the first frame.
  bool fromFirstFrame = std::fabs(meta.duration - span) <= allowed;
  // For a stream running from 5 s to 15 s, a stated duration near 10 s fits the first rule and one
  // near 15 s fits this one.
  bool fromZero = std::fabs(meta.duration - last / 1000.0) <= allowed;
  if (fromFirstFrame || fromZero) return;
  Report(walk, 0, FindingKind::kDurationMismatch,
         "onMetaData duration is %.3f s but the stream lasts %.3f s (margin %d s)", meta.duration, span,
         walk.options->durationMarginSeconds);
}

void CheckMetaDataAgainstContent(Walk& walk) {
  CheckResult& result = *walk.result;
  const MetaData& meta = result.meta;
  const StreamSummary& audio = result.audio;
  const StreamSummary& video = result.video;
  // A stated size of 0 is treated as not filled in. The value is stored as a double, so it is
  // rounded before the comparison.
  if (meta.hasFileSize && meta.fileSize > 0 && std::llround(meta.fileSize) != static_cast<long long>(result.fileSize)) {
    Report(walk, 0, FindingKind::kMetaDataDisagrees, "onMetaData filesize is %.0f but the file has %llu bytes",
           meta.fileSize, Ull(result.fileSize));
  }
  // The upper bound leaves out FourCC codecs, whose internal value with bit 32 set is not an id
  // that metadata could state.
  if (meta.hasVideoCodecId && video.codec >= 0 && video.codec < 16 && meta.videoCodecId != video.codec) {
    Report(walk, 0, FindingKind::kMetaDataDisagrees, "onMetaData videocodecid is %g but the video is codec %lld",
           meta.videoCodecId, static_cast<long long>(video.codec));
  }
  if (meta.hasAudioCodecId && audio.codec >= 0 && meta.audioCodecId != audio.codec) {
    Report(walk, 0, FindingKind::kMetaDataDisagrees, "onMetaData audiocodecid is %g but the audio is format %lld",
           meta.audioCodecId, static_cast<long long>(audio.codec));
  }
  // hasHasAudio says that the property was present, hasAudio holds its value.
  if (meta.hasHasAudio && meta.hasAudio != (audio.tags > 0)) {
    Report(walk, 0, FindingKind::kMetaDataDisagrees, "onMetaData hasAudio is %s", meta.hasAudio ? "true" : "false");
  }
  if (meta.hasHasVideo && meta.hasVideo != (video.tags > 0)) {
    Report(walk, 0, FindingKind::kMetaDataDisagrees, "onMetaData hasVideo is %s", meta.hasVideo ? "true" : "false");
  }
}

void CheckHeaderFlags(Walk& walk, uint8_t flags) {
  const CheckResult& result = *walk.result;
  bool audioFlag = (flags & 0x04) != 0;
  bool videoFlag = (flags & 0x01) != 0;
  // Compares with the tag count and not the frame count, so a stream of empty or encrypted tags
  // still counts as there.
  if (audioFlag != (result.audio.tags > 0)) {
    Report(walk, 4, FindingKind::kHeaderFlagMismatch,
           audioFlag ? "header announces audio but there is none" : "header denies audio but there is some");
  }
  if (videoFlag != (result.video.tags > 0)) {
    Report(walk, 4, FindingKind::kHeaderFlagMismatch,
           videoFlag ? "header announces video but there is none" : "header denies video but there is some");
  }
}

void CheckStreams(Walk& walk) {
  const CheckResult& result = *walk.result;
  const StreamSummary& audio = result.audio;
  const StreamSummary& video = result.video;
  if (video.tags > 0 && video.keyframes == 0) Report(walk, 0, FindingKind::kNoKeyframe, "the video has no keyframe");
  // Both streams need timed frames, because maxTimestamp is 0 for one without any and would look
  // like a large drift.
  if (HasTimedFrames(audio) && HasTimedFrames(video)) {
    uint32_t a = audio.maxTimestamp;
    uint32_t v = video.maxTimestamp;
    uint32_t drift = a > v ? a - v : v - a;
    if (drift > kDriftWarningMs) {
      Report(walk, 0, FindingKind::kAudioVideoDrift, "audio ends at %u ms, video at %u ms", a, v);
    }
  }
  for (const StreamSummary* stream : {&audio, &video}) {
    if (stream->tags == 0) continue;
    bool isAudio = stream == &audio;
    // The temporary string from CodecName lives until the end of this statement, and Report
    // formats the text before returning.
    Report(walk, 0, FindingKind::kStreamSummary, "%s: %s, %llu tags, %llu frames from %u to %u ms",
           isAudio ? "audio" : "video", CodecName(*stream, isAudio).c_str(), Ull(stream->tags),
           Ull(stream->timedTags), stream->minTimestamp, stream->maxTimestamp);
  }
}

void CheckContent(Walk& walk, uint8_t flags) {
  CheckResult& result = *walk.result;
  // With no media the remaining checks are skipped, so kNoMedia is not buried under flag, metadata
  // and duration findings.
  if (result.audio.tags == 0 && result.video.tags == 0) {
    Report(walk, 0, FindingKind::kNoMedia, "no audio or video tag");
    return;
  }
  CheckHeaderFlags(walk, flags);
  if (!result.hasMetaData) {
    // If a script tag could not be parsed, that finding already explains the missing metadata.
    if (walk.kindCounts[static_cast<size_t>(FindingKind::kMetaDataUnparsable)] == 0) {
      Report(walk, 0, FindingKind::kNoMetaData, "no onMetaData");
    }
  } else {
    CheckDuration(walk);
    CheckMetaDataAgainstContent(walk);
  }
  CheckStreams(walk);
}

bool SizeStillIs(const ByteSource& source, uint64_t size) {
  // Without a way to ask, or when asking fails, the size counts as unchanged, so no finding is
  // made up.
  if (source.currentSize == nullptr) return true;
  uint64_t now = 0;
  if (!source.currentSize(source.context, &now)) return true;
  return now == size;
}

}  // namespace

CheckResult CheckFlv(const ByteSource& source, const CheckOptions& options) {
  CheckResult result;
  result.fileSize = source.size;
  Walk walk;
  walk.options = &options;
  walk.result = &result;
  // The comparison is made in 64 bits before the cast, so a huge size is not cut off where size_t
  // is narrower. A small file gets a buffer of its size plus one and at least 64 bytes: 20 bytes
  // give 21, then 64.
  size_t capacity = source.size < kReaderBufferSize ? static_cast<size_t>(source.size) + 1 : kReaderBufferSize;
  InitReader(walk.reader, source, capacity < 64 ? 64 : capacity);
  uint64_t dataOffset = CheckFileHeader(walk);
  if (dataOffset != 0) {
    uint8_t flags = 0;
    ReadBytes(walk.reader, 4, &flags, 1);
    // Past lost framing the content checks would only judge garbage.
    if (WalkTags(walk, dataOffset) && !walk.stopped) CheckContent(walk, flags);
  }
  // Asked after the walk whatever its result, since a file still being written can look truncated.
  if (!SizeStillIs(source, result.fileSize)) {
    Report(walk, result.fileSize, FindingKind::kSizeChanged, "the file changed size while it was read");
  }
  // Overrides the merged code on purpose. By the smallest-code rule a truncation or damage found
  // in the same run could otherwise win, although the bytes it rests on were incomplete or
  // changing.
  if (walk.kindCounts[static_cast<size_t>(FindingKind::kReadFailed)] ||
      walk.kindCounts[static_cast<size_t>(FindingKind::kSizeChanged)]) {
    result.exitCode = kExitUnjudged;
  }
  return result;
}

Severity SeverityOf(FindingKind kind) { return InfoOf(kind).severity; }

int ExitCodeOf(FindingKind kind) { return InfoOf(kind).exitCode; }

const char* SeverityName(Severity severity) {
  // Without a default label, compilers can warn when a new severity has no case.
  switch (severity) {
    case Severity::kInfo: return "info";
    case Severity::kWarning: return "warning";
    case Severity::kError: return "error";
  }
  return "?";
}

const char* VerdictText(int exitCode) {
  for (const Verdict& verdict : kVerdicts) {
    if (verdict.exitCode == exitCode) return verdict.text;
  }
  return "unknown";
}

// The smallest code above zero wins, whatever the order of the findings. Current 0 and found 7
// give 7; then found 3 gives 3, and a later 7 changes nothing.
int CombineExitCodes(int current, int found) {
  if (found <= 0) return current;
  if (current <= 0 || found < current) return found;
  return current;
}
