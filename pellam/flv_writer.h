// Writing FLV files: the header, a fresh onMetaData with a keyframe index, tags copied as they are.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "edit_plan.h"
#include "flv/amf0.h"
#include "flv/byte_source.h"

using ByteVector = std::vector<uint8_t>;

// Where an output goes: one call per block, false when it could not be written.
struct ByteSink {
  void* context = nullptr;
  bool (*write)(void* context, const uint8_t* data, size_t size) = nullptr;
};

// What the fresh onMetaData says about one output file.
struct PartSummary {
  bool hasAudio = false;
  bool hasVideo = false;
  int audioCodec = -1;  // sound format of the first audio frame, -1 when unknown
  int videoCodec = -1;  // codec id of the first video frame; -1 for an extended header
  double duration = 0;  // seconds from the first frame to the end of the last
  double lastTimestamp = 0;
  double lastKeyframeTimestamp = 0;
  std::vector<double> keyframeTimes;      // seconds
  std::vector<double> keyframePositions;  // file offsets of the keyframe tags
  uint64_t fileSize = 0;
};

constexpr uint64_t FlvHeaderSize() { return 9 + 4; }

// The onMetaData tag's size in the output (PreviousTagSize included) for this many keyframes,
// with every field present: no part's metadata is larger.
uint64_t MetaDataTagSizeFor(uint64_t keyframes);

// The body of the onMetaData script tag for summary.
ByteVector MetaDataBody(const PartSummary& summary);

// The timestamp a tag of the part gets in the output, with the plan's time shift at that tag.
// The rules keep no frame whose time would fall outside; a configuration there gets the nearest.
inline uint32_t PartTimestamp(const PartPlan& part, uint32_t timestamp, int64_t shift = 0) {
  int64_t time = int64_t(timestamp) + shift - int64_t(part.timeBase);
  return time < 0 ? 0 : time > int64_t(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(time);
}

// Adds one tag the output holds, at its output timestamp.
void TallyOutputTag(PartTally& tally, const TagRecord& tag, uint32_t timestamp);
// Adds the tags of later, which follow those of into in the output, with timeBase taken off
// their times (no frame of later is earlier than it).
void AppendTally(PartTally& into, const PartTally& later, uint32_t timeBase = 0);
// The metadata of the output whose tags tally holds.
PartSummary SummaryOfTally(const PartTally& tally);

// Everything about a part that is known before a byte is written, its size included.
// Walks the part's stretch of source again, reading tag headers only: bodies larger than a page
// are stepped over, not read.
PartSummary SummarizePart(const ByteSource& source, const EditPlan& plan, const PartPlan& part);
// The same from the plan's tally, without reading; from SummarizePart when the plan has none.
PartSummary PlannedSummary(const ByteSource& source, const EditPlan& plan, const PartPlan& part);

// Progress and the user's Cancel, looked at between tags.
struct WriteControl {
  const std::atomic<bool>* cancel = nullptr;
  void* context = nullptr;
  void (*progress)(void* context, uint64_t bytesWritten) = nullptr;
};

enum class WriteStatus { kDone, kReadFailed, kWriteFailed, kCancelled };

// Writes one part of the plan from source to sink, with the metadata of summary (PlannedSummary's
// for the same part: it is made once, before the free space is checked).
WriteStatus WritePart(const ByteSource& source, const EditPlan& plan, const PartPlan& part,
                      const PartSummary& summary, ByteSink& sink, const WriteControl& control);

// A sink that appends to a vector, for tests and in-memory work.
ByteSink MakeVectorSink(ByteVector& bytes);
