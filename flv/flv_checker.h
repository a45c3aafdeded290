// The FLV walk and its verdict: what is wrong with a file, and the exit code that says so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "amf0.h"
#include "byte_source.h"
#include "findings.h"

struct Finding {
  uint64_t offset = 0;
  FindingKind kind = FindingKind::kStreamSummary;
  std::string message;
};

struct StreamSummary {
  uint64_t tags = 0;
  uint64_t timedTags = 0;  // frames, without codec configuration and sequence ends
  uint32_t previousTimestamp = 0;
  uint32_t firstTimestamp = 0;
  uint32_t minTimestamp = 0;
  uint32_t maxTimestamp = 0;
  int64_t maxPresentation =
      0;  // the latest decode time plus composition offset: where the stream ends
  // The last few intervals between frames, round by frame count: the last frame lasts about the
  // longest of them.
  static constexpr size_t kRecentIntervals = 4;
  uint32_t recentIntervals[kRecentIntervals] = {};
  int64_t codec = -1;
  bool codecChanged = false;
  bool backwards = false;
  uint64_t keyframes = 0;
};

struct CheckOptions {
  int durationMarginSeconds = 2;
};

struct CheckResult {
  int exitCode = kExitSound;
  uint64_t fileSize = 0;
  std::vector<Finding> findings;  // bounded; the rest are only counted
  uint64_t findingsLeftOut = 0;
  StreamSummary audio;
  StreamSummary video;
  uint64_t scriptTags = 0;
  bool hasMetaData = false;
  MetaData meta;
};

constexpr size_t kScriptBodyLimit = 1 << 20;
constexpr int kFindingsPerKind = 5;

// The rules the audio is judged by against the stream around a tag, for a program that must keep
// out of its output what the checker would call damaged.

// Whether an audio tag's first body bytes (size of them, of a body of dataSize) read as a video
// tag of a file whose video codec is videoCodec (-1 while no video was seen: any codec FLV
// carries): a frame type, the codec and, for H.264 and HEVC, a packet type.
bool AudioBodyReadsAsVideo(const uint8_t* head, size_t size, uint32_t dataSize, int64_t videoCodec);

// The audio's format as the tags go by, and one tag of another format whose body reads as video:
// judged when the next audio tag shows whether the stream really changed format.
struct AudioFormatTrack {
  int64_t format = -1;  // of the last audio tag that was no suspect
  bool suspectPending = false;
};
enum class AudioFormatStep {
  kFollows,      // the tag is the stream's format, or a real change
  kSuspect,      // the tag may be a video tag typed audio; the next audio tag decides
  kTypeFlipped,  // the suspect before this tag was a video tag typed audio; this one follows
};
// Whether a tag of this format would be a suspect if its body read as video (ask only then).
inline bool MayBeTypeFlipped(const AudioFormatTrack& track, int64_t format) {
  return !track.suspectPending && track.format >= 0 && format != track.format;
}
// Feeds the next audio tag with a body (not encrypted).
AudioFormatStep NextAudioFormat(AudioFormatTrack& track, int64_t format, bool readsAsVideo);

bool IsMp3Format(int64_t format);
// Whether four bytes are an MP3 frame header (an MP3 tag's data, after its first body byte).
bool IsMp3FrameHeader(const uint8_t* bytes);
// Whether MP3 tags without a frame header at their start are damage, counted over the whole
// stream: only a writer that aligns frames with tags promises one at each tag's start.
bool UnalignedMp3TagsAreDamage(uint64_t aligned, uint64_t unaligned);

// Walks the file once, in order: the tag structure through flv_tags.h, the frames of H.264 and
// HEVC video through frame_walk.h, then the checks that need the whole stream.
CheckResult CheckFlv(const ByteSource& source, const CheckOptions& options);
// The same through reader, whose buffer a caller that checks many files keeps from one to the next.
CheckResult CheckFlv(const ByteSource& source, const CheckOptions& options, BufferedReader* reader);
