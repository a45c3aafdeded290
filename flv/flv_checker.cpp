// Walks an FLV file tag by tag, looks inside H.264 and HEVC frames, and decides the verdict.
#include "flv_checker.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "flv_tags.h"
#include "frame_walk.h"

namespace {

// CheckStreams warns above this value, not at it. The meaning of kAudioVideoDrift in the catalogue
// says 5 s in words and has to change along with it.
constexpr uint32_t kDriftWarningMs = 5000;
// Millisecond timestamps against a duration in seconds: rounding, and encoder delay at margin 0.
constexpr double kDurationRoundingSeconds = 0.25;
// Besides marking tags without a picture, this is the highest frame type that
// AudioBodyReadsAsVideo accepts.
constexpr int kCommandFrame = 5;
// The FLV sound formats that hold MP3; CheckAudioTag counts frame headers for these two alone.
constexpr int kMp3Format = 2;
constexpr int kMp3At8kHzFormat = 14;
// MP3 tags with a frame header at their start, against those without: a writer that aligns frames
// with tags has nearly all of them; below this many good tags for each bad one, it does not.
constexpr uint64_t kAlignedMp3TagsPerBadOne = 16;

// Rare paths kept out of the per-tag loop, so its values stay in registers.
#if defined(__GNUC__)
#define TARVIC_COLD __attribute__((noinline, cold))
#else
#define TARVIC_COLD
#endif

// The state of one check, created in CheckFlv and handed to the functions below, including
// ReportFrameDamage, which gets it back through a void pointer. The reader is a reference so that
// a caller can keep one buffer for several files. CheckFlv has to set options and result before
// anything is reported, since both are used without a null test.
struct Walk {
  explicit Walk(BufferedReader& kept) : reader(kept) {}
  BufferedReader& reader;
  const CheckOptions* options = nullptr;
  CheckResult* result = nullptr;
  TagWalker tags;
  std::vector<uint8_t> scriptBody;  // grows to kScriptBodyLimit at most
  // Counts the findings of a kind including those left out of the list, so a nonzero entry also
  // answers whether the kind occurred. CheckContent and CheckFlv ask that.
  uint32_t kindCounts[static_cast<size_t>(FindingKind::kCount)] = {};
  bool stopped = false;         // framing lost or a read failed: nothing after this can be trusted
  NalContext nal;               // the latest H.264/HEVC configuration
  uint32_t frameTimestamp = 0;  // of the frame being scanned, for its findings
  // Set together with frameTimestamp in CheckFrameData, before the frame is scanned.
  int64_t frameCodec = -1;
  bool frameIsSorenson = false;
  AudioFormatTrack audioFormat;
  // Place and time of the audio tag that is under suspicion. They are written on kSuspect and read
  // if the next tag settles it as kTypeFlipped.
  uint64_t suspectOffset = 0;
  uint32_t suspectTimestamp = 0;
  // MP3 tags whose data begins with a frame header, and the first few that do not: judged at the
  // end, once the count says whether this writer aligns frames with tags.
  uint64_t mp3Aligned = 0;
  // Counts all unaligned tags, while the two arrays below keep the first kFindingsPerKind of them,
  // so it can be larger than the number of usable entries.
  uint64_t mp3Unaligned = 0;
  uint64_t mp3UnalignedOffsets[kFindingsPerKind] = {};
  uint32_t mp3UnalignedTimes[kFindingsPerKind] = {};
};

#if defined(__GNUC__)
// Lets GCC and Clang check the arguments from the fifth on against the format, the fourth. Both
// numbers have to follow if parameters are added or moved.
__attribute__((format(printf, 4, 5)))
#endif
void Report(Walk& walk, uint64_t offset, FindingKind kind, const char* format, ...) {
  // Each finding goes through here. It is merged into the exit code first, then counted, and then
  // either stored with its text or added to findingsLeftOut.
  CheckResult& result = *walk.result;
  // Done before the limit below, so a finding that is left out of the list still counts for the
  // verdict.
  result.exitCode = CombineExitCodes(result.exitCode, ExitCodeOf(kind));
  uint32_t& count = walk.kindCounts[static_cast<size_t>(kind)];
  // The limit applies to each kind separately, so a flood of one kind cannot push others out of
  // the list.
  if (++count > kFindingsPerKind) {
    result.findingsLeftOut++;
    return;
  }
  // vsnprintf cuts a longer text to 319 characters and terminates it.
  char text[320];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  result.findings.push_back(Finding{offset, kind, text});
}

// %llu demands exactly unsigned long long, while uint64_t is unsigned long on some 64-bit
// platforms.
unsigned long long Ull(uint64_t value) { return static_cast<unsigned long long>(value); }

// Also ends the walk: WalkTags tests stopped after each tag. The negative code of kReadFailed does
// not pass CombineExitCodes, so CheckFlv sets the verdict at the end from kindCounts.
TARVIC_COLD void ReportReadFailure(Walk& walk, uint64_t offset, uint64_t size) {
  Report(walk, offset, FindingKind::kReadFailed, "could not read %llu bytes here", Ull(size));
  walk.stopped = true;
}

// On false the failure is already reported and the walk stopped, so a caller just returns.
bool Read(Walk& walk, uint64_t offset, void* dst, size_t size) {
  if (ReadBytes(walk.reader, offset, dst, size)) return true;
  ReportReadFailure(walk, offset, size);
  return false;
}

// Returns the data offset, or 0 when the file is not an FLV file.
uint64_t CheckFileHeader(Walk& walk, FlvHeader* header) {
  FlvHeaderStatus status = ReadFlvHeader(walk.reader, header);
  switch (status) {
    case FlvHeaderStatus::kTooShort:
      Report(walk, 0, FindingKind::kFileTooShort,
             "the file has %llu bytes, fewer than an FLV header", Ull(walk.result->fileSize));
      return 0;
    case FlvHeaderStatus::kReadFailed: ReportReadFailure(walk, 0, kFlvFileHeaderSize); return 0;
    case FlvHeaderStatus::kNoSignature:
      Report(walk, 0, FindingKind::kNoSignature, "no FLV signature");
      return 0;
    case FlvHeaderStatus::kBadVersion:
      Report(walk, 3, FindingKind::kBadVersion, "version %u; only version 1 exists",
             header->version);
      return 0;
    // Leaves the switch instead of returning, so that the flags of a header with a bad data offset
    // are still looked at before it is rejected.
    case FlvHeaderStatus::kDataOffsetOutside:
    case FlvHeaderStatus::kOk: break;
  }
  // 0xFA is every bit except 0x04 (audio) and 0x01 (video). Flags of 0x05 pass; 0x0D gives 0x08
  // and a warning, whose text shows the whole byte.
  if (header->flags & 0xFA) {
    Report(walk, 4, FindingKind::kHeaderReservedBits, "reserved header flag bits are set (0x%02X)",
           header->flags);
  }
  if (status == FlvHeaderStatus::kDataOffsetOutside) {
    Report(walk, 5, FindingKind::kDataOffsetOutside, "data offset %llu points outside the file",
           Ull(header->dataOffset));
    return 0;
  }
  // Extra header bytes are no fault, because the walk starts at the data offset and not at byte 9.
  if (header->dataOffset > kFlvFileHeaderSize) {
    Report(walk, 5, FindingKind::kLongHeader,
           "header is %llu bytes long; the extra bytes are skipped", Ull(header->dataOffset));
  }
  return header->dataOffset;
}

// Adds one timed tag to a stream. Decode timestamps feed the minimum, the maximum and the order
// check; the presentation time, moved by the composition offset, feeds maxPresentation alone, from
// which the stream's end is computed.
void NoteTimestamp(Walk& walk, StreamSummary& stream, uint32_t timestamp, int32_t compositionOffset,
                   uint64_t offset, bool isAudio) {
  // Widened to 64 bits before adding, because the composition offset can be negative and a sum in
  // 32 bits could wrap around.
  int64_t presentation = int64_t(timestamp) + compositionOffset;
  if (stream.timedTags == 0) {
    stream.firstTimestamp = stream.minTimestamp = stream.maxTimestamp = timestamp;
    stream.maxPresentation = presentation;
  } else if (timestamp < stream.previousTimestamp) {
    // Compared with the tag just before and not with the highest time so far: for 0, 100, 20, 40
    // ms only the 20 is reported.
    stream.backwards = true;
    Report(walk, offset, isAudio ? FindingKind::kAudioBackwards : FindingKind::kVideoBackwards,
           "%s timestamp %u ms comes after %u ms", isAudio ? "audio" : "video", timestamp,
           stream.previousTimestamp);
  }
  // A step backwards is left out, since the unsigned subtraction would wrap: 20 - 40 would give
  // 4294967276 ms and ruin the frame length.
  if (stream.timedTags > 0 && timestamp >= stream.previousTimestamp) {
    // A ring: the count of timed tags picks the slot, so once the ring is full a new interval
    // replaces the oldest slot's value.
    stream.recentIntervals[stream.timedTags % StreamSummary::kRecentIntervals] =
        timestamp - stream.previousTimestamp;
  }
  if (timestamp < stream.minTimestamp) stream.minTimestamp = timestamp;
  if (timestamp > stream.maxTimestamp) stream.maxTimestamp = timestamp;
  if (presentation > stream.maxPresentation) stream.maxPresentation = presentation;
  stream.previousTimestamp = timestamp;
  // Has to come last, because the steps above use the count as the number of tags before this one.
  stream.timedTags++;
}

TARVIC_COLD void ReportCodecChange(Walk& walk, StreamSummary& stream, int64_t codec,
                                   uint64_t offset, const char* what) {
  // Makes this a single finding per stream, however often the codec switches afterwards.
  stream.codecChanged = true;
  Report(walk, offset, FindingKind::kCodecChange, "%s codec changes from %lld to %lld", what,
         static_cast<long long>(stream.codec), static_cast<long long>(codec));
}

// The first codec stays the stream's codec for the whole walk and is the one the summary and the
// metadata check use. Video going 2, 7, 2 is reported once, at the 7.
void NoteCodec(Walk& walk, StreamSummary& stream, int64_t codec, uint64_t offset,
               const char* what) {
  if (stream.codec == -1) {
    stream.codec = codec;
    return;
  }
  if (codec != stream.codec && !stream.codecChanged)
    ReportCodecChange(walk, stream, codec, offset, what);
}

// Peeks at the first bytes of the body, at most 8. If they cannot be read, the answer is false and
// the tag is treated as the audio it claims to be.
bool BodyReadsAsVideo(Walk& walk, const FlvTag& tag) {
  size_t size = tag.dataSize < 8 ? tag.dataSize : 8;
  const uint8_t* head = PeekBytes(walk.reader, tag.dataOffset, size);
  return head != nullptr &&
         AudioBodyReadsAsVideo(head, size, tag.dataSize, walk.result->video.codec);
}

// Called while the tag after the damaged one is handled, so place and time come from the saved
// suspect and not from the current tag.
TARVIC_COLD void ReportTypeFlip(Walk& walk) {
  Report(walk, walk.suspectOffset, FindingKind::kVideoTagTypedAsAudio,
         "the tag at %u ms is typed audio but holds a video tag's body (the audio around it is "
         "%s)",
         walk.suspectTimestamp, CodecName(walk.audioFormat.format, true).c_str());
}

void TrackAudioFormat(Walk& walk, const FlvTag& tag) {
  int64_t format = tag.media.codec;
  // The cheap test on the format comes first, so bytes are peeked just for tags that could be
  // flipped.
  bool readsAsVideo = MayBeTypeFlipped(walk.audioFormat, format) && BodyReadsAsVideo(walk, tag);
  AudioFormatStep step = NextAudioFormat(walk.audioFormat, format, readsAsVideo);
  if (step == AudioFormatStep::kSuspect) {
    // Nothing is reported yet: the next unencrypted audio tag with a body decides between a
    // damaged type byte and a real change of format.
    walk.suspectOffset = tag.offset;
    walk.suspectTimestamp = tag.timestamp;
  } else if (step == AudioFormatStep::kTypeFlipped) {
    ReportTypeFlip(walk);
  }
}

void CountMp3Header(Walk& walk, const FlvTag& tag) {
  // The first byte of an audio body holds the format, so MP3 data starts at dataOffset + 1 and a
  // header needs 1 + 4 = 5 bytes. A shorter body counts as unaligned.
  const uint8_t* bytes =
      tag.dataSize >= 5 ? PeekBytes(walk.reader, tag.dataOffset + 1, 4) : nullptr;
  if (bytes != nullptr && IsMp3FrameHeader(bytes)) {
    walk.mp3Aligned++;
    return;
  }
  if (tag.dataSize >= 5 && bytes == nullptr) return;  // the read failure shows elsewhere
  // The arrays have kFindingsPerKind entries, while the counter below goes on past them.
  if (walk.mp3Unaligned < kFindingsPerKind) {
    walk.mp3UnalignedOffsets[walk.mp3Unaligned] = tag.dataOffset + 1;
    walk.mp3UnalignedTimes[walk.mp3Unaligned] = tag.timestamp;
  }
  walk.mp3Unaligned++;
}

void CheckAudioTag(Walk& walk, const FlvTag& tag) {
  StreamSummary& audio = walk.result->audio;
  // Counted before the returns, so that empty and encrypted tags still show that the file has
  // audio. The header flag and hasAudio checks rely on that.
  audio.tags++;
  if (tag.dataSize == 0) return;
  // An encrypted payload says nothing about the codec, but the timestamp stands in the tag header,
  // so it is still noted below.
  if (!tag.encrypted) {
    NoteCodec(walk, audio, tag.media.codec, tag.dataOffset, "audio");
    TrackAudioFormat(walk, tag);
    if (IsMp3Format(tag.media.codec)) CountMp3Header(walk, tag);
  }
  bool isConfiguration = !tag.encrypted && tag.media.isConfiguration;
  if (!isConfiguration) NoteTimestamp(walk, audio, tag.timestamp, 0, tag.offset, true);
}

// Judged once the whole stream was seen: only a writer that aligns frames with tags promises a
// header at each tag's start.
void CheckMp3Alignment(Walk& walk) {
  uint64_t bad = walk.mp3Unaligned;
  // Whether a missing header is damage depends on the final counts, so no single tag can be judged
  // during the walk.
  if (!UnalignedMp3TagsAreDamage(walk.mp3Aligned, bad)) return;
  for (uint64_t i = 0; i < bad && i < kFindingsPerKind; i++) {
    Report(walk, walk.mp3UnalignedOffsets[i], FindingKind::kNoMp3FrameHeader,
           "the MP3 tag at %u ms does not begin with a frame header (%llu of %llu MP3 tags do not)",
           walk.mp3UnalignedTimes[i], Ull(bad), Ull(bad + walk.mp3Aligned));
  }
  // Report was called for the stored tags alone, so the rest is added by hand: with four more bad
  // tags than kFindingsPerKind, this adds 4.
  if (bad > kFindingsPerKind) walk.result->findingsLeftOut += bad - kFindingsPerKind;
}

// The callback that CheckVideoFrame receives. It learns about the frame from the Walk fields that
// CheckFrameData set just before.
TARVIC_COLD void ReportFrameDamage(void* context, const FrameDamage& damage) {
  Walk& walk = *static_cast<Walk*>(context);
  switch (damage.kind) {
    case FrameDamage::kZeroRun:
      // The same damage becomes a different kind for Sorenson video, which has pictures and no NAL
      // units.
      Report(walk, damage.offset,
             walk.frameIsSorenson ? FindingKind::kZeroRunInPicture : FindingKind::kZeroRunInFrame,
             "%llu zero bytes in a row inside the %s frame at %u ms", Ull(damage.length),
             walk.frameIsSorenson ? "Sorenson" : "video", walk.frameTimestamp);
      break;
    case FrameDamage::kLengthPastFrame:
      Report(walk, damage.offset, FindingKind::kNalLengthPastFrame,
             "NAL unit length %llu runs past the end of the video frame at %u ms (%llu bytes left)",
             Ull(damage.length), walk.frameTimestamp, Ull(damage.left));
      break;
    case FrameDamage::kNoConfiguration:
      Report(walk, damage.offset, FindingKind::kNoConfigurationRecord,
             "the %s frame at %u ms has no configuration record before it",
             CodecName(walk.frameCodec, false).c_str(), walk.frameTimestamp);
      break;
    case FrameDamage::kNoPictureStartCode:
      Report(walk, damage.offset, FindingKind::kNoPictureStartCode,
             "the Sorenson frame at %u ms does not begin with a picture start code",
             walk.frameTimestamp);
      break;
  }
}

// H.264, HEVC and Sorenson frames are read whole, through the same buffer.
void CheckFrameData(Walk& walk, const FlvTag& tag) {
  // The three frame fields have to be set before the call below, which can report damage through
  // them.
  walk.frameTimestamp = tag.timestamp;
  walk.frameCodec = tag.media.codec;
  walk.frameIsSorenson = IsSorensonFrame(tag.media);
  // A negative result is a failed read, not frame damage. The place and length of that read are in
  // walk.tags.
  if (CheckVideoFrame(walk.tags, tag, &walk.nal, ReportFrameDamage, &walk) < 0) {
    ReportReadFailure(walk, walk.tags.stopOffset, walk.tags.stopBytes);
  }
}

void CheckVideoTag(Walk& walk, const FlvTag& tag) {
  StreamSummary& video = walk.result->video;
  video.tags++;
  // Unlike audio, an encrypted video tag gives no timestamp here: it is counted as a tag and
  // nothing more.
  if (tag.dataSize == 0 || tag.encrypted) return;
  const FlvMediaHead& media = tag.media;
  NoteCodec(walk, video, media.codec, tag.dataOffset, "video");
  // Type 1 is a keyframe and type 4 a generated keyframe; a stream with either kind is not
  // reported as lacking one.
  if (media.frameType == 1 || media.frameType == 4) video.keyframes++;
  // Command frames carry no picture and configuration tags no time of their own.
  if (media.frameType == kCommandFrame) return;
  if (!media.isConfiguration)
    NoteTimestamp(walk, video, tag.timestamp, media.compositionTime, tag.offset, false);
  if (CarriesNalUnits(media) || IsSorensonFrame(media)) CheckFrameData(walk, tag);
}

TARVIC_COLD void CheckScriptTag(Walk& walk, const FlvTag& tag) {
  CheckResult& result = *walk.result;
  result.scriptTags++;
  uint32_t dataSize = tag.dataSize;
  uint64_t bodyOffset = tag.dataOffset;
  // CheckTag has already reported the empty body.
  if (dataSize == 0) return;
  // Tested before the buffer grows, since the size comes from the file and a 24-bit size can claim
  // up to 16 MB.
  if (dataSize > kScriptBodyLimit) {
    Report(walk, bodyOffset, FindingKind::kMetaDataTooLarge,
           "script tag of %u bytes is over the %u bytes read; not checked", dataSize,
           static_cast<unsigned>(kScriptBodyLimit));
    return;
  }
  // The buffer belongs to the Walk, so its memory is reused by later script tags.
  walk.scriptBody.resize(dataSize);
  if (!Read(walk, bodyOffset, walk.scriptBody.data(), dataSize)) return;
  // Parsed into a local, so that a later or unparsable script tag cannot disturb the values
  // already kept in the result.
  MetaData meta;
  ScriptKind kind = ParseScriptTag(walk.scriptBody.data(), dataSize, &meta);
  if (kind == ScriptKind::kUnparsable) {
    Report(walk, bodyOffset, FindingKind::kMetaDataUnparsable,
           "script tag could not be parsed; its values are ignored");
  } else if (kind == ScriptKind::kMetaData) {
    // The first onMetaData wins, and a repeated one is noted as information. Script tags of other
    // kinds pass without a finding.
    if (result.hasMetaData) {
      Report(walk, bodyOffset, FindingKind::kMetaDataRepeated,
             "another onMetaData; the first one is used");
      return;
    }
    result.hasMetaData = true;
    result.meta = meta;
  }
}

// The warnings of a tag whose header could be read, and its body.
void CheckTag(Walk& walk, const FlvTag& tag) {
  // The warnings do not exclude one another: an encrypted tag with a nonzero stream id gives both.
  if (tag.streamId != 0)
    Report(walk, tag.offset, FindingKind::kStreamIdNotZero, "stream id %u instead of 0",
           tag.streamId);
  if (tag.encrypted)
    Report(walk, tag.offset, FindingKind::kEncryptedTag,
           "encrypted tag; its payload is not checked");
  if (tag.dataSize == 0) {
    Report(walk, tag.offset, FindingKind::kZeroLengthBody, "tag of type %u has an empty body",
           tag.type);
  }
  if (tag.type == kFlvAudioTag) CheckAudioTag(walk, tag);
  if (tag.type == kFlvVideoTag) CheckVideoTag(walk, tag);
  // Encrypted script tags are kept out here, whereas the audio and video checks do this themselves
  // because they still count the tag.
  if (tag.type == kFlvScriptTag && !tag.encrypted) CheckScriptTag(walk, tag);
}

// The notes describe the file's PreviousTagSize habits and do not end the walk. The bits are
// tested separately, so one step can give both warnings.
void ReportWalkNotes(Walk& walk) {
  const TagWalker& tags = walk.tags;
  if (tags.notes & kNoteFirstPreviousTagSizeNotZero) {
    Report(walk, tags.previousTagSizeOffset, FindingKind::kFirstPreviousTagSizeNotZero,
           "the first PreviousTagSize is %u, not 0", tags.previousTagSize);
  }
  if (tags.notes & kNoteSizesCountBodyOnly) {
    Report(walk, tags.previousTagSizeOffset, FindingKind::kPreviousTagSizeWithoutHeader,
           "PreviousTagSize counts the tag body only, without its 11-byte header");
  }
}

// Reports how the walk ended; returns true when it reached the end of the file in step with the
// tags.
TARVIC_COLD bool ReportWalkEnd(Walk& walk, TagWalkStatus status, const FlvTag& tag) {
  const TagWalker& tags = walk.tags;
  uint64_t at = tags.stopOffset;
  uint64_t bytes = tags.stopBytes;
  switch (status) {
    // WalkTags calls this for the other statuses; the case is there to cover the enum.
    case TagWalkStatus::kTag: return true;
    case TagWalkStatus::kEnd: return true;
    // A file that lacks just the last four bytes still has its tags complete, so this counts as
    // reaching the end and the content is judged.
    case TagWalkStatus::kEndAfterBody:
      Report(walk, at, FindingKind::kNoFinalPreviousTagSize,
             "the last tag has no PreviousTagSize after it");
      return true;
    case TagWalkStatus::kTruncatedPreviousTagSize:
      // Zero bytes left means that the file stops right after its header, where "0 of 4 bytes"
      // would say little.
      if (bytes == 0) {
        Report(walk, at, FindingKind::kTruncatedPreviousTagSize,
               "the file ends before its first PreviousTagSize");
      } else {
        Report(walk, at, FindingKind::kTruncatedPreviousTagSize,
               "the file ends inside a PreviousTagSize (%llu of 4 bytes)", Ull(bytes));
      }
      return false;
    case TagWalkStatus::kPreviousTagSizeMismatch:
      Report(walk, at, FindingKind::kPreviousTagSizeMismatch,
             "PreviousTagSize %u does not match the tag before it (%u bytes)", tags.previousTagSize,
             tags.expectedTagSize);
      return false;
    case TagWalkStatus::kTruncatedTagHeader:
      Report(walk, at, FindingKind::kTruncatedTagHeader,
             "the file ends inside a tag header (%llu of 11 bytes)", Ull(bytes));
      return false;
    case TagWalkStatus::kZeroTail:
      Report(walk, at, FindingKind::kZeroFilled, "%llu zero bytes after the last tag", Ull(bytes));
      return false;
    case TagWalkStatus::kTrailingBytes:
      Report(walk, at, FindingKind::kTrailingBytes, "%llu bytes after the last tag are not a tag",
             Ull(bytes));
      return false;
    // Shares its kind with kZeroTail. Here the zeros stand at a tag's start, and no count is given
    // because the text claims nothing about what follows.
    case TagWalkStatus::kZeroTagHeader:
      Report(walk, at, FindingKind::kZeroFilled, "zero bytes where a tag should start");
      return false;
    case TagWalkStatus::kUnknownTagType:
      Report(walk, at, FindingKind::kUnknownTagType, "unknown tag type %u", tag.type);
      return false;
    // The tag's header was read in this case, so dataSize is the size the tag announced.
    case TagWalkStatus::kTruncatedTagBody:
      Report(walk, at, FindingKind::kTruncatedTagBody,
             "the file ends inside a tag body (%llu of %u bytes)", Ull(bytes), tag.dataSize);
      return false;
    case TagWalkStatus::kReadFailed: ReportReadFailure(walk, at, bytes); return false;
  }
  return false;
}

TARVIC_COLD void ReportReservedTagBits(Walk& walk, const FlvTag& tag) {
  Report(walk, tag.offset, FindingKind::kTagReservedBits, "reserved tag bits are set (0x%02X)",
         tag.firstByte);
}

// Tag after tag until the file ends or its framing is lost.
// Returns true when the walk reached the end of the file in step with the tags.
bool WalkTags(Walk& walk, uint64_t dataOffset) {
  // The loop of the whole check. NextTag moves from tag to tag, its notes are reported first, a
  // status other than kTag ends the walk, and CheckTag looks at the rest.
  StartTagWalk(walk.tags, walk.reader, dataOffset);
  FlvTag tag;
  for (;;) {
    TagWalkStatus status = NextTag(walk.tags, &tag);
    if (walk.tags.notes != 0) ReportWalkNotes(walk);
    // The reserved bits are looked at in a cut tag as well, since its header was read. 0xC0 is the
    // top two bits; the next one, 0x20, marks encryption and the lower five hold the type.
    bool headerRead = status == TagWalkStatus::kTag || status == TagWalkStatus::kTruncatedTagBody;
    if (headerRead && (tag.firstByte & 0xC0)) ReportReservedTagBits(walk, tag);
    if (status != TagWalkStatus::kTag) return ReportWalkEnd(walk, status, tag);
    CheckTag(walk, tag);
    // A failed read inside CheckTag ends the walk, and false keeps CheckContent from judging half
    // a file.
    if (walk.stopped) return false;
  }
}

bool HasTimedFrames(const StreamSummary& stream) { return stream.timedTags > 0; }

// How long a stream's last frame lasts past its timestamp: the longest of the last few intervals,
// and at least the mean (a 0.2 fps video's last frame lasts 5 s).
double LastFrameSeconds(const StreamSummary& stream) {
  // One frame has no interval, and the mean below would divide by zero.
  if (stream.timedTags < 2) return 0;
  // From 0 to 10000 ms with 3 timed tags this is 10 / 2 = 5 s. It carries the result when the
  // longer intervals have left the ring.
  double mean = (stream.maxTimestamp - stream.minTimestamp) / 1000.0 /
                static_cast<double>(stream.timedTags - 1);
  uint32_t longest = 0;
  for (uint32_t interval : stream.recentIntervals)
    longest = interval > longest ? interval : longest;
  return std::fmax(mean, longest / 1000.0);
}

// Where a stream ends, counted from time zero as writers count the duration: its latest
// presentation time plus its last frame's length.
double StreamEndSeconds(const StreamSummary& stream) {
  // With a latest presentation time of 9960 ms and a last frame of 40 ms, the stream ends at 10.0
  // s.
  return stream.maxPresentation / 1000.0 + LastFrameSeconds(stream);
}

// One stream, or both together, as writers measure it: from its first frame, and its end from
// time zero. flvmeta counts the end plus the first timestamp.
struct Extent {
  double first = 0;
  double end = 0;
};

Extent ExtentOf(const StreamSummary& stream) {
  // The start is a decode time while the end is built from presentation times, so composition
  // offsets lengthen the end alone.
  return Extent{stream.minTimestamp / 1000.0, StreamEndSeconds(stream)};
}

bool Near(double duration, double value, double allowed) {
  return std::fabs(duration - value) <= allowed;
}

// Accepts the three ways of counting. For a stream from 10 s to 70 s these are 70 (the end), 60
// (the length) and 80 (the end plus the first timestamp).
bool CountedSo(double duration, const Extent& extent, double allowed) {
  return Near(duration, extent.end, allowed) ||
         Near(duration, extent.end - extent.first, allowed) ||
         Near(duration, extent.end + extent.first, allowed);
}

// A duration is a fault only when it claims more than the frames hold: more than the end from
// time zero, or, for frames that start late, more than their length from the first frame without
// being their end from zero (a cut file keeps the duration of the whole). A shorter duration is
// what writers leave that measure one stream only or keep a guess (a pipe is not seekable).
bool ClaimsMoreThanTheFramesHold(double duration, const StreamSummary* streams[2],
                                 const Extent& all, double allowed) {
  // A duration that fits one stream by itself is accepted before the two are looked at together. A
  // null entry is a stream without timed frames.
  for (int i = 0; i < 2; i++) {
    if (streams[i] != nullptr && CountedSo(duration, ExtentOf(*streams[i]), allowed)) return false;
  }
  if (duration > all.end + allowed) return true;
  return duration > all.end - all.first + allowed && duration < all.end - allowed;
}

void CheckDuration(Walk& walk) {
  CheckResult& result = *walk.result;
  const MetaData& meta = result.meta;
  if (!meta.hasDuration) {
    Report(walk, 0, FindingKind::kDurationNotJudged, "onMetaData has no duration");
    return;
  }
  // Written as a negated comparison so that NaN is caught along with zero and negative values;
  // isfinite then removes infinity.
  if (!(meta.duration > 0) || !std::isfinite(meta.duration)) {
    Report(walk, 0, FindingKind::kDurationNotJudged,
           "onMetaData duration is %g; nothing to compare", meta.duration);
    return;
  }
  const StreamSummary* streams[2] = {&result.audio, &result.video};
  // Kept in whole milliseconds beside the Extent, so that the test for a measurable span below is
  // exact and free of the estimated length of the last frame.
  int64_t first = INT64_MAX;
  int64_t last = INT64_MIN;
  Extent all;
  // Starts at infinity so that fmin takes the first stream's start; a start of 0 would hide that
  // both streams begin late.
  all.first = INFINITY;
  // The loop variable is a reference to the pointer, so setting it to null changes the array that
  // ClaimsMoreThanTheFramesHold gets.
  for (const StreamSummary*& stream : streams) {
    if (!HasTimedFrames(*stream)) {
      stream = nullptr;
      continue;
    }
    if (stream->minTimestamp < first) first = stream->minTimestamp;
    if (stream->maxPresentation > last) last = stream->maxPresentation;
    Extent extent = ExtentOf(*stream);
    all.first = std::fmin(all.first, extent.first);
    all.end = std::fmax(all.end, extent.end);
  }
  // No stream had a timed frame, for example when each audio and video tag is empty. There is
  // nothing to compare, and no finding is given.
  if (first == INT64_MAX) return;
  if (last <= first) {
    Report(walk, 0, FindingKind::kDurationNotJudged,
           "all frames share one timestamp; the duration cannot be measured");
    return;
  }
  // A margin of 1 s allows 1.25 s in total.
  double allowed = walk.options->durationMarginSeconds + kDurationRoundingSeconds;
  if (ClaimsMoreThanTheFramesHold(meta.duration, streams, all, allowed)) {
    Report(walk, 0, FindingKind::kDurationMismatch,
           "onMetaData duration is %.3f s but the frames hold %.3f s, from %.3f s to %.3f s "
           "(margin %d s)",
           meta.duration, all.end - all.first, all.first, all.end,
           walk.options->durationMarginSeconds);
  } else if (meta.duration + allowed < all.end - all.first) {
    // A warning, not a fault. It also covers a duration that matches one stream alone: with audio
    // of 60 s, video of 50 s and a duration of 50 s, this is reported.
    Report(walk, 0, FindingKind::kDurationShorter,
           "onMetaData duration is %.3f s, shorter than the %.3f s the frames hold", meta.duration,
           all.end - all.first);
  }
}

// Compares optional fields, those that onMetaData really has. A disagreement is a warning and
// leaves the exit code as it is.
void CheckMetaDataAgainstContent(Walk& walk) {
  CheckResult& result = *walk.result;
  const MetaData& meta = result.meta;
  const StreamSummary& audio = result.audio;
  const StreamSummary& video = result.video;
  // The value is a floating-point number and is rounded before it is compared. A size of 0 or
  // below is taken as not filled in.
  if (meta.hasFileSize && meta.fileSize > 0 &&
      std::llround(meta.fileSize) != static_cast<long long>(result.fileSize)) {
    Report(walk, 0, FindingKind::kMetaDataDisagrees,
           "onMetaData filesize is %.0f but the file has %llu bytes", meta.fileSize,
           Ull(result.fileSize));
  }
  // Enhanced codecs are stored as 1 << 32 | FourCC, which a plain codec id would not equal, so
  // they are left out of the comparison.
  if (meta.hasVideoCodecId && video.codec >= 0 && video.codec < 16 &&
      meta.videoCodecId != video.codec) {
    Report(walk, 0, FindingKind::kMetaDataDisagrees,
           "onMetaData videocodecid is %g but the video is codec %lld", meta.videoCodecId,
           static_cast<long long>(video.codec));
  }
  if (meta.hasAudioCodecId && audio.codec >= 0 && meta.audioCodecId != audio.codec) {
    Report(walk, 0, FindingKind::kMetaDataDisagrees,
           "onMetaData audiocodecid is %g but the audio is format %lld", meta.audioCodecId,
           static_cast<long long>(audio.codec));
  }
  // Presence is judged by the tag count, so a stream made of empty tags still counts as there.
  if (meta.hasHasAudio && meta.hasAudio != (audio.tags > 0)) {
    Report(walk, 0, FindingKind::kMetaDataDisagrees, "onMetaData hasAudio is %s",
           meta.hasAudio ? "true" : "false");
  }
  if (meta.hasHasVideo && meta.hasVideo != (video.tags > 0)) {
    Report(walk, 0, FindingKind::kMetaDataDisagrees, "onMetaData hasVideo is %s",
           meta.hasVideo ? "true" : "false");
  }
}

// Runs both ways: a stream that is announced but absent is reported, and so is one that is present
// but not announced. The offset 4 is the flags byte.
void CheckHeaderFlags(Walk& walk, uint8_t flags) {
  const CheckResult& result = *walk.result;
  bool audioFlag = (flags & 0x04) != 0;
  bool videoFlag = (flags & 0x01) != 0;
  if (audioFlag != (result.audio.tags > 0)) {
    Report(walk, 4, FindingKind::kHeaderFlagMismatch,
           audioFlag ? "header announces audio but there is none"
                     : "header denies audio but there is some");
  }
  if (videoFlag != (result.video.tags > 0)) {
    Report(walk, 4, FindingKind::kHeaderFlagMismatch,
           videoFlag ? "header announces video but there is none"
                     : "header denies video but there is some");
  }
}

void CheckStreams(Walk& walk) {
  const CheckResult& result = *walk.result;
  const StreamSummary& audio = result.audio;
  const StreamSummary& video = result.video;
  if (video.tags > 0 && video.keyframes == 0)
    Report(walk, 0, FindingKind::kNoKeyframe, "the video has no keyframe");
  if (HasTimedFrames(audio) && HasTimedFrames(video)) {
    uint32_t a = audio.maxTimestamp;
    uint32_t v = video.maxTimestamp;
    // Subtracts the smaller from the larger, because the unsigned difference would wrap the other
    // way round.
    uint32_t drift = a > v ? a - v : v - a;
    if (drift > kDriftWarningMs) {
      Report(walk, 0, FindingKind::kAudioVideoDrift, "audio ends at %u ms, video at %u ms", a, v);
    }
  }
  for (const StreamSummary* stream : {&audio, &video}) {
    if (stream->tags == 0) continue;
    bool isAudio = stream == &audio;
    // The two counts differ when a stream has configuration, empty or other tags without a time of
    // their own. CodecName turns a codec that was not seen into "unknown codec".
    Report(walk, 0, FindingKind::kStreamSummary, "%s: %s, %llu tags, %llu frames from %u to %u ms",
           isAudio ? "audio" : "video", CodecName(stream->codec, isAudio).c_str(),
           Ull(stream->tags), Ull(stream->timedTags), stream->minTimestamp, stream->maxTimestamp);
  }
}

// Judges what needs the whole stream: CheckFlv calls it when the walk reached the end in step with
// the tags.
void CheckContent(Walk& walk, uint8_t flags) {
  CheckResult& result = *walk.result;
  if (result.audio.tags == 0 && result.video.tags == 0) {
    // Returns at once, because the flag, duration and stream checks would just restate that there
    // is no media.
    Report(walk, 0, FindingKind::kNoMedia, "no audio or video tag");
    return;
  }
  CheckHeaderFlags(walk, flags);
  if (!result.hasMetaData) {
    // A script tag that could not be parsed may have been the onMetaData, so its absence is not
    // claimed on top.
    if (walk.kindCounts[static_cast<size_t>(FindingKind::kMetaDataUnparsable)] == 0) {
      Report(walk, 0, FindingKind::kNoMetaData, "no onMetaData");
    }
  } else {
    CheckDuration(walk);
    CheckMetaDataAgainstContent(walk);
  }
  CheckMp3Alignment(walk);
  CheckStreams(walk);
}

bool SizeStillIs(const ByteSource& source, uint64_t size) {
  // A source that cannot tell its current size, or whose query fails below, counts as unchanged,
  // so that a missing answer does not make the file unjudgeable.
  if (source.currentSize == nullptr) return true;
  uint64_t now = 0;
  if (!source.currentSize(source.context, &now)) return true;
  return now == size;
}

}  // namespace

// Reads the start of an audio body as if it were a video tag and asks whether the result makes
// sense. head holds size bytes, while dataSize is the length of the whole body.
bool AudioBodyReadsAsVideo(const uint8_t* head, size_t size, uint32_t dataSize,
                           int64_t videoCodec) {
  if (size == 0) return false;
  FlvMediaHead media = ReadMediaHead(kFlvVideoTag, head, size, dataSize);
  if (media.frameType < 1 || media.frameType > kCommandFrame) return false;
  // Once the file has shown its video codec, the body has to match it. Before that, an enhanced
  // header has to name a codec with NAL units, and a classic one an id from 2 to 7.
  if (videoCodec >= 0) {
    if (media.codec != videoCodec) return false;
  } else if (media.enhanced ? !CarriesNalUnits(media) : media.codec < 2 || media.codec > 7) {
    return false;
  }
  // H.264 and HEVC bodies go on with a packet type.
  return !CarriesNalUnits(media) || media.enhanced || media.packetType <= kFlvAvcEndOfSequence;
}

// One tag of another format between tags of the stream's format, whose body reads as video, is a
// video tag whose type byte was damaged; a format that lasts is a real change.
AudioFormatStep NextAudioFormat(AudioFormatTrack& track, int64_t format, bool readsAsVideo) {
  // For formats 10, 2, 10, where the 2 reads as video, the steps are kFollows, kSuspect,
  // kTypeFlipped. For 10, 2, 2 the second 2 clears the suspicion and becomes the new format.
  if (track.suspectPending) {
    // Cleared before the comparison, so a suspicion lasts for one tag whichever way it is settled.
    track.suspectPending = false;
    if (format == track.format) return AudioFormatStep::kTypeFlipped;
  } else if (readsAsVideo && MayBeTypeFlipped(track, format)) {
    track.suspectPending = true;
    return AudioFormatStep::kSuspect;
  }
  // Not reached for a suspect tag, so track.format stays the format of the tags around it, as the
  // comparison above and ReportTypeFlip need.
  track.format = format;
  return AudioFormatStep::kFollows;
}

bool IsMp3Format(int64_t format) { return format == kMp3Format || format == kMp3At8kHzFormat; }

// A frame header: the 11-bit sync, then a version, layer, bit rate and sample rate that exist.
bool IsMp3FrameHeader(const uint8_t* bytes) {
  // Eight bits of the first byte and the top three of the second make up the sync. The caller has
  // to provide at least three bytes.
  if (bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return false;
  // For the bytes FF FB 90, the version bits are 3, the layer bits 1, the bit rate index 9 and the
  // sample rate index 0, so the header is accepted.
  bool reservedVersion = ((bytes[1] >> 3) & 3) == 1;
  bool reservedLayer = ((bytes[1] >> 1) & 3) == 0;
  bool badBitRate = (bytes[2] >> 4) == 15;
  bool reservedSampleRate = ((bytes[2] >> 2) & 3) == 3;
  return !reservedVersion && !reservedLayer && !badBitRate && !reservedSampleRate;
}

bool UnalignedMp3TagsAreDamage(uint64_t aligned, uint64_t unaligned) {
  // One bad tag needs 16 good ones and two need 32. With one bad tag among 15 good ones, the
  // writer is taken not to align frames.
  return unaligned > 0 && aligned >= unaligned * kAlignedMp3TagsPerBadOne;
}

// For a single file: the reader lives just for this call. Whoever checks many files can pass one
// in and keep it between calls.
CheckResult CheckFlv(const ByteSource& source, const CheckOptions& options) {
  BufferedReader reader;
  return CheckFlv(source, options, &reader);
}

CheckResult CheckFlv(const ByteSource& source, const CheckOptions& options,
                     BufferedReader* reader) {
  // Runs the steps in order: set up the Walk, read the header, walk the tags, judge the content,
  // and last compare the size. The findings and the exit code gather in result through Report.
  CheckResult result;
  result.fileSize = source.size;
  Walk walk(*reader);
  walk.options = &options;
  walk.result = &result;
  // A small file gets a small buffer, one byte larger than the file, with 64 as the lower limit: a
  // source of 10 bytes asks for 11 and gets 64.
  size_t capacity =
      source.size < kReaderBufferSize ? static_cast<size_t>(source.size) + 1 : kReaderBufferSize;
  InitReader(walk.reader, source, capacity < 64 ? 64 : capacity);
  FlvHeader header;
  uint64_t dataOffset = CheckFileHeader(walk, &header);
  // Past lost framing the content checks would only judge garbage.
  if (dataOffset != 0 && WalkTags(walk, dataOffset) && !walk.stopped)
    CheckContent(walk, header.flags);
  // Done even when an earlier step gave up, since a file still being written can look truncated or
  // damaged.
  if (!SizeStillIs(source, result.fileSize)) {
    Report(walk, result.fileSize, FindingKind::kSizeChanged,
           "the file changed size while it was read");
  }
  // Overrides whatever was found before: a file reported as truncated (2) that also changed size
  // ends with -1. CombineExitCodes cannot do this, because there a negative code does not replace
  // another. The findings themselves stay in the result.
  if (walk.kindCounts[static_cast<size_t>(FindingKind::kReadFailed)] ||
      walk.kindCounts[static_cast<size_t>(FindingKind::kSizeChanged)]) {
    result.exitCode = kExitUnjudged;
  }
  return result;
}
