// The FLV writer: header, fresh onMetaData, the part's tags with their new timestamps.
#include "flv_writer.h"

#include <algorithm>
#include <cstring>

namespace {

// The two containers the metadata opens itself; the values are written by the FLV library.
using amf0::kEcmaArray;
using amf0::kObject;

constexpr size_t kTagHeaderSize = 11;
constexpr size_t kOutputBufferSize = 1 << 20;
// The metadata walk wants tag headers only: it reads this much at each header it does not hold.
constexpr size_t kHeaderWalkReadSize = 4096;
const char kCreator[] = "Pellam";

void AppendBigEndian(ByteVector& out, uint64_t value, int byteCount) {
  for (int i = byteCount - 1; i >= 0; i--) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void AppendTagHeader(ByteVector& out, uint8_t type, uint32_t dataSize, uint32_t timestamp) {
  out.push_back(type);
  AppendBigEndian(out, dataSize, 3);
  AppendBigEndian(out, timestamp & 0xFFFFFF, 3);
  out.push_back(static_cast<uint8_t>(timestamp >> 24));
  AppendBigEndian(out, 0, 3);
}

// The offset of the time shift in force at each tag, followed as the walk goes forward.
struct ShiftFollower {
  const std::vector<TimeShift>* shifts;
  size_t next = 0;
  int64_t offset = 0;
  int64_t At(uint64_t index) {
    while (next < shifts->size() && (*shifts)[next].index <= index)
      offset = (*shifts)[next++].offset;
    return offset;
  }
};

// Where the part's stretch of the input ends: where the next part begins, else the file's end.
uint64_t StretchEnd(const ByteSource& source, const EditPlan& plan, const PartPlan& part) {
  for (const PartPlan& other : plan.parts) {
    if (other.begin == part.end && other.beginOffset > part.beginOffset) return other.beginOffset;
  }
  return source.size;
}

// Calls visit(tag, timestamp) for every tag of the part in output order: the configurations
// carried over from before, then the kept tags.
// Returns false when the stretch no longer holds the tags planned (the file changed).
template <typename Visit>
bool ForEachOutputTag(const ByteSource& source, const EditPlan& plan, const PartPlan& part,
                      TagCursor& cursor, size_t readerSize, Visit visit) {
  // The walk reads nothing of the next part's stretch: its own walk would read that again.
  ByteSource stretch = source;
  stretch.size = StretchEnd(source, plan, part);
  StartTagCursorAt(cursor, stretch, part.beginOffset, part.begin, &plan.resumes, readerSize);
  for (const TagRecord& tag : part.leading) {
    if (!visit(tag, 0u)) return true;
  }
  ShiftFollower shift{&plan.shifts};
  TagRecord tag;
  while (cursor.index < part.end) {
    uint64_t index = cursor.index;
    if (index >= plan.keep.size() || !NextTagRecord(cursor, &tag)) return false;
    if (!plan.keep[index]) continue;
    if (!visit(tag, PartTimestamp(part, tag.timestamp, shift.At(index)))) return true;
  }
  return true;
}

// A frame lasts the mean time between frames, but never more than this: a gap in a recording
// is no frame's length.
constexpr int64_t kLongestFrameMs = 1000;

// Times stay whole milliseconds until the one division at the end, so that every build (x87 or
// SSE arithmetic) writes the very same bytes.
// The end of a stream: its latest presentation time plus one frame.
int64_t EndMs(const StreamTally& stream) {
  int64_t step =
      stream.frames > 1 ? int64_t(stream.last - stream.first) / int64_t(stream.frames - 1) : 0;
  return stream.lastPresentation + std::min(step, kLongestFrameMs);
}

void NoteFrame(StreamTally& stream, uint32_t timestamp, int32_t compositionTime) {
  int64_t presentation = int64_t(timestamp) + compositionTime;
  if (stream.frames == 0) {
    stream.first = timestamp;
    stream.lastPresentation = presentation;
  }
  stream.first = std::min(stream.first, timestamp);
  stream.last = std::max(stream.last, timestamp);
  stream.lastPresentation = std::max(stream.lastPresentation, presentation);
  stream.frames++;
}

double Duration(const StreamTally& audio, const StreamTally& video) {
  int64_t start = INT64_MAX;
  int64_t end = INT64_MIN;
  for (const StreamTally* stream : {&audio, &video}) {
    if (stream->frames == 0) continue;
    start = std::min<int64_t>(start, stream->first);
    end = std::max(end, EndMs(*stream));
  }
  return end > start ? double(end - start) / 1000.0 : 0;
}

// Appends the properties and returns how many there are, for the ECMA array's count.
uint32_t AppendMetaDataProperties(ByteVector& out, const PartSummary& s, bool everyField) {
  uint32_t count = 0;
  auto number = [&](const char* key, double value) {
    AppendAmfKey(out, key);
    AppendAmfNumber(out, value);
    count++;
  };
  auto boolean = [&](const char* key, bool value) {
    AppendAmfKey(out, key);
    AppendAmfBoolean(out, value);
    count++;
  };
  number("duration", s.duration);
  number("filesize", static_cast<double>(s.fileSize));
  number("lasttimestamp", s.lastTimestamp);
  if (everyField || s.hasVideo) number("lastkeyframetimestamp", s.lastKeyframeTimestamp);
  if (everyField || s.videoCodec >= 0) number("videocodecid", s.videoCodec);
  if (everyField || s.audioCodec >= 0) number("audiocodecid", s.audioCodec);
  boolean("hasAudio", s.hasAudio);
  boolean("hasVideo", s.hasVideo);
  boolean("hasKeyframes", !s.keyframeTimes.empty());
  boolean("hasMetadata", true);
  AppendAmfKey(out, "metadatacreator");
  AppendAmfString(out, kCreator);
  count++;
  if (everyField || s.hasVideo) {
    count++;
    AppendAmfKey(out, "keyframes");
    out.push_back(kObject);
    AppendAmfKey(out, "filepositions");
    AppendAmfNumberArray(out, s.keyframePositions);
    AppendAmfKey(out, "times");
    AppendAmfNumberArray(out, s.keyframeTimes);
    AppendAmfObjectEnd(out);
  }
  return count;
}

ByteVector BuildMetaDataBody(const PartSummary& summary, bool everyField) {
  ByteVector out;
  AppendAmfString(out, "onMetaData");
  out.push_back(kEcmaArray);
  size_t countAt = out.size();
  AppendBigEndian(out, 0, 4);
  uint32_t count = AppendMetaDataProperties(out, summary, everyField);
  AppendAmfObjectEnd(out);
  for (int i = 0; i < 4; i++) out[countAt + i] = static_cast<uint8_t>(count >> (8 * (3 - i)));
  return out;
}

uint64_t MetaDataTagSize(const ByteVector& body) { return kTagHeaderSize + body.size() + 4; }

// A buffer in front of the sink, so that small tags make few writes.
struct OutputBuffer {
  ByteSink* sink;
  const WriteControl* control;
  ByteVector bytes;
  bool failed = false;
  uint64_t written = 0;
};

void Flush(OutputBuffer& out) {
  if (!out.failed && !out.bytes.empty() &&
      !out.sink->write(out.sink->context, out.bytes.data(), out.bytes.size())) {
    out.failed = true;
  }
  out.written += out.bytes.size();
  out.bytes.clear();
  if (out.control->progress != nullptr) out.control->progress(out.control->context, out.written);
}

void Put(OutputBuffer& out, const uint8_t* data, size_t size) {
  if (out.bytes.size() + size > kOutputBufferSize) Flush(out);
  out.bytes.insert(out.bytes.end(), data, data + size);
}

// How many of the size bytes from offset on the reader's buffer holds already.
size_t HeldFrom(const BufferedReader& reader, uint64_t offset, size_t size) {
  uint64_t bufferEnd = reader.bufferStart + reader.bufferLength;
  if (reader.failed || offset < reader.bufferStart || offset >= bufferEnd) return 0;
  return bufferEnd - offset < size ? static_cast<size_t>(bufferEnd - offset) : size;
}

// Copies one tag's body from the input, in pieces the size of the buffer. What the buffer holds
// is taken from it, so that a body reaching past it is not read twice.
bool CopyBody(BufferedReader& reader, uint64_t offset, uint32_t size, OutputBuffer& out) {
  while (size > 0) {
    if (out.bytes.size() >= kOutputBufferSize) Flush(out);
    size_t room = kOutputBufferSize - out.bytes.size();
    size_t piece = size < room ? size : room;
    size_t held = HeldFrom(reader, offset, piece);
    if (held > 0) piece = held;
    size_t at = out.bytes.size();
    out.bytes.resize(at + piece);
    if (held > 0) {
      std::memcpy(out.bytes.data() + at, reader.bytes + (offset - reader.bufferStart), piece);
    } else if (!ReadBytes(reader, offset, out.bytes.data() + at, piece)) {
      return false;
    }
    offset += piece;
    size -= static_cast<uint32_t>(piece);
  }
  return true;
}

}  // namespace

uint64_t MetaDataTagSizeFor(uint64_t keyframes) {
  PartSummary bound;
  bound.keyframeTimes.assign(keyframes, 0);
  bound.keyframePositions.assign(keyframes, 0);
  return MetaDataTagSize(BuildMetaDataBody(bound, true));
}

ByteVector MetaDataBody(const PartSummary& summary) { return BuildMetaDataBody(summary, false); }

void TallyOutputTag(PartTally& tally, const TagRecord& tag, uint32_t timestamp) {
  bool isVideo = tag.type == kVideoTag;
  (isVideo ? tally.hasVideo : tally.hasAudio) = true;
  if (tag.frame) {
    StreamTally& stream = isVideo ? tally.video : tally.audio;
    if (stream.frames == 0) stream.codec = tag.codec == 0 && isVideo ? -1 : tag.codec;
    NoteFrame(stream, timestamp, tag.compositionTime);
    if (isVideo && tag.keyframe) {
      tally.keyframeOffsets.push_back(tally.tagBytes);
      tally.keyframeTimes.push_back(timestamp);
    }
  }
  tally.tagBytes += OutputTagSize(tag);
}

void AppendTally(PartTally& into, const PartTally& later, uint32_t timeBase) {
  into.hasAudio = into.hasAudio || later.hasAudio;
  into.hasVideo = into.hasVideo || later.hasVideo;
  for (StreamTally* stream : {&into.audio, &into.video}) {
    const StreamTally& more = stream == &into.audio ? later.audio : later.video;
    if (more.frames == 0) continue;
    uint32_t first = more.first - timeBase;
    uint32_t last = more.last - timeBase;
    int64_t lastPresentation = more.lastPresentation - int64_t(timeBase);
    if (stream->frames == 0) {
      stream->first = first;
      stream->last = last;
      stream->lastPresentation = lastPresentation;
      stream->codec = more.codec;
    } else {
      stream->first = std::min(stream->first, first);
      stream->last = std::max(stream->last, last);
      stream->lastPresentation = std::max(stream->lastPresentation, lastPresentation);
    }
    stream->frames += more.frames;
  }
  for (size_t i = 0; i < later.keyframeOffsets.size(); i++) {
    into.keyframeOffsets.push_back(into.tagBytes + later.keyframeOffsets[i]);
    into.keyframeTimes.push_back(later.keyframeTimes[i] - timeBase);
  }
  into.tagBytes += later.tagBytes;
}

PartSummary SummaryOfTally(const PartTally& tally) {
  PartSummary s;
  s.hasAudio = tally.hasAudio;
  s.hasVideo = tally.hasVideo;
  s.audioCodec = tally.audio.frames > 0 ? tally.audio.codec : -1;
  s.videoCodec = tally.video.frames > 0 ? tally.video.codec : -1;
  for (uint32_t time : tally.keyframeTimes) s.keyframeTimes.push_back(time / 1000.0);
  if (!tally.keyframeTimes.empty()) s.lastKeyframeTimestamp = tally.keyframeTimes.back() / 1000.0;
  s.duration = Duration(tally.audio, tally.video);
  s.lastTimestamp = double(std::max(tally.audio.frames ? tally.audio.last : 0u,
                                    tally.video.frames ? tally.video.last : 0u)) /
                    1000.0;
  s.keyframePositions.assign(tally.keyframeOffsets.size(), 0);
  uint64_t tagsStart = FlvHeaderSize() + MetaDataTagSize(MetaDataBody(s));
  for (size_t i = 0; i < tally.keyframeOffsets.size(); i++) {
    s.keyframePositions[i] = static_cast<double>(tagsStart + tally.keyframeOffsets[i]);
  }
  s.fileSize = tagsStart + tally.tagBytes;
  return s;
}

PartSummary SummarizePart(const ByteSource& source, const EditPlan& plan, const PartPlan& part) {
  PartTally tally;
  TagCursor cursor;
  ForEachOutputTag(source, plan, part, cursor, kHeaderWalkReadSize,
                   [&](const TagRecord& tag, uint32_t timestamp) {
                     TallyOutputTag(tally, tag, timestamp);
                     return true;
                   });
  return SummaryOfTally(tally);
}

PartSummary PlannedSummary(const ByteSource& source, const EditPlan& plan, const PartPlan& part) {
  return plan.tallied ? SummaryOfTally(part.tally) : SummarizePart(source, plan, part);
}

WriteStatus WritePart(const ByteSource& source, const EditPlan& plan, const PartPlan& part,
                      const PartSummary& summary, ByteSink& sink, const WriteControl& control) {
  OutputBuffer out{&sink, &control, {}};
  out.bytes.reserve(kOutputBufferSize);
  const uint8_t header[] = {
      'F',
      'L',
      'V',
      1,
      static_cast<uint8_t>((summary.hasAudio ? 0x04 : 0) | (summary.hasVideo ? 0x01 : 0)),
      0,
      0,
      0,
      9,
      0,
      0,
      0,
      0};
  Put(out, header, sizeof header);
  ByteVector meta;
  ByteVector body = MetaDataBody(summary);
  AppendTagHeader(meta, kScriptTag, static_cast<uint32_t>(body.size()), 0);
  meta.insert(meta.end(), body.begin(), body.end());
  AppendBigEndian(meta, kTagHeaderSize + body.size(), 4);
  Put(out, meta.data(), meta.size());

  TagCursor cursor;
  BufferedReader& reader = cursor.reader;
  BufferedReader leading;
  InitReader(leading, source, kHeaderWalkReadSize);
  WriteStatus status = WriteStatus::kDone;
  bool walked = ForEachOutputTag(
      source, plan, part, cursor, kReaderBufferSize, [&](const TagRecord& tag, uint32_t timestamp) {
        if (control.cancel != nullptr && control.cancel->load(std::memory_order_relaxed)) {
          status = WriteStatus::kCancelled;
          return false;
        }
        // The configurations carried over lie before the stretch: a page each, not a buffer's
        // worth of what an earlier part copied.
        BufferedReader& from = tag.offset < part.beginOffset ? leading : reader;
        // The header as it was, but for the timestamp; its first byte may carry flags beside the
        // type.
        uint8_t head[kTagHeaderSize];
        if (!ReadBytes(from, tag.offset, head, sizeof head)) {
          status = WriteStatus::kReadFailed;
          return false;
        }
        head[4] = static_cast<uint8_t>(timestamp >> 16);
        head[5] = static_cast<uint8_t>(timestamp >> 8);
        head[6] = static_cast<uint8_t>(timestamp);
        head[7] = static_cast<uint8_t>(timestamp >> 24);
        Put(out, head, sizeof head);
        if (!CopyBody(from, tag.offset + kTagHeaderSize, tag.dataSize, out)) {
          status = WriteStatus::kReadFailed;
          return false;
        }
        uint8_t size[4];
        uint32_t tagSize = static_cast<uint32_t>(kTagHeaderSize + tag.dataSize);
        for (int i = 0; i < 4; i++) size[i] = static_cast<uint8_t>(tagSize >> (8 * (3 - i)));
        Put(out, size, sizeof size);
        return !out.failed;
      });
  Flush(out);
  if (status == WriteStatus::kDone && !walked) status = WriteStatus::kReadFailed;
  if (status == WriteStatus::kDone && out.failed) status = WriteStatus::kWriteFailed;
  return status;
}

namespace {
bool AppendToVector(void* context, const uint8_t* data, size_t size) {
  ByteVector* bytes = static_cast<ByteVector*>(context);
  bytes->insert(bytes->end(), data, data + size);
  return true;
}
}  // namespace

ByteSink MakeVectorSink(ByteVector& bytes) {
  ByteSink sink;
  sink.context = &bytes;
  sink.write = AppendToVector;
  return sink;
}
