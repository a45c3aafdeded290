// The list of tags Pellam plans with, made by the checker's tag walk and its frame scan.
#include "tag_list.h"

#include "frame_walk.h"

namespace {

bool IsHevc(const FlvMediaHead& media) {
  return media.codec == kFlvHevcCodec || media.codec == (kFlvFourCcCodec | kFourCcHvc1);
}

bool IsConfigurationRecord(const FlvMediaHead& media) {
  return media.enhanced ? media.packetType == kFlvExSequenceStart : media.packetType == kFlvAvcSequenceHeader;
}

bool IsCodedFrame(const FlvMediaHead& media) {
  if (!media.enhanced) return media.packetType == kFlvAvcNalu;
  return media.packetType == kFlvExCodedFramesX || (media.packetType == kFlvExCodedFrames && media.hasCompositionTime);
}

// The NAL length size the latest configuration record gave, for the frames after it.
struct NalState {
  int64_t codec = -1;
  int lengthSize = 0;
};

void NoteDamage(void* context, const FrameDamage&) { *static_cast<bool*>(context) = true; }

// Scans an H.264 or HEVC tag as the checker does; false when its bytes could not be read.
bool ScanNalTag(TagWalker& walker, const FlvTag& tag, NalState& state, bool* damaged) {
  const FlvMediaHead& media = tag.media;
  if (media.payloadOffset >= tag.dataSize) return true;
  uint64_t start = tag.dataOffset + media.payloadOffset;
  uint64_t end = TagBodyEnd(tag);
  if (IsConfigurationRecord(media)) {
    uint8_t record[23];
    size_t want = end - start < sizeof record ? static_cast<size_t>(end - start) : sizeof record;
    if (!ReadTagBody(walker, tag, start, record, want)) return false;
    state.codec = media.codec;
    state.lengthSize = NalLengthSizeOf(IsHevc(media), record, want);
    return true;
  }
  if (!IsCodedFrame(media)) return true;
  int lengthSize = state.codec == media.codec ? state.lengthSize : 0;
  uint8_t first[4];
  size_t firstSize = end - start < 4 ? static_cast<size_t>(end - start) : 4;
  if (!ReadTagBody(walker, tag, start, first, firstSize)) return false;
  if (StartsWithStartCode(first, firstSize)) lengthSize = 0;
  FrameScan scan;
  scan.report = NoteDamage;
  scan.context = damaged;
  StartFrameScan(scan, lengthSize, start, end);
  for (uint64_t offset = start; offset < end;) {
    size_t available = 0;
    const uint8_t* bytes = PeekTagBody(walker, tag, offset, &available);
    if (bytes == nullptr) return false;
    FeedFrameScan(scan, bytes, available);
    offset += available;
  }
  FinishFrameScan(scan);
  return true;
}

TagRecord RecordOf(const FlvTag& tag) {
  TagRecord record;
  record.offset = tag.offset;
  record.dataSize = tag.dataSize;
  record.timestamp = tag.timestamp;
  record.type = tag.type;
  if (tag.type == kScriptTag || tag.dataSize == 0) return record;
  const FlvMediaHead& media = tag.media;
  bool isVideo = tag.type == kVideoTag;
  if (tag.encrypted) {
    // Nothing of an encrypted body can be read: a frame of its own, never a cut point.
    record.frame = true;
    return record;
  }
  record.codec = media.codec >= 0 && media.codec < 256 ? static_cast<uint8_t>(media.codec) : 0;
  record.configuration = media.isConfiguration;
  record.compositionTime = media.hasCompositionTime ? media.compositionTime : 0;
  bool command = isVideo && media.frameType == 5;
  record.frame = !record.configuration && !command;
  record.keyframe = record.frame && (!isVideo || media.frameType == 1);
  return record;
}

}  // namespace

bool IsMediaTag(const TagRecord& tag) { return tag.type == kAudioTag || tag.type == kVideoTag; }

TagList ListTags(const ByteSource& source) {
  TagList list;
  BufferedReader reader;
  InitReader(reader, source);
  FlvHeader header;
  FlvHeaderStatus headerStatus = ReadFlvHeader(reader, &header);
  if (headerStatus != FlvHeaderStatus::kOk) {
    list.end = headerStatus == FlvHeaderStatus::kReadFailed ? TagWalkEnd::kReadFailed : TagWalkEnd::kNotFlv;
    return list;
  }
  list.headerFlags = header.flags;
  TagWalker walker;
  StartTagWalk(walker, reader, header.dataOffset);
  NalState nal;
  for (;;) {
    FlvTag tag;
    TagWalkStatus status = NextTag(walker, &tag);
    list.endOffset = walker.offset;
    if (status == TagWalkStatus::kEnd || status == TagWalkStatus::kEndAfterBody) {
      list.end = TagWalkEnd::kComplete;
      break;
    }
    if (status == TagWalkStatus::kReadFailed) {
      list.end = TagWalkEnd::kReadFailed;
      break;
    }
    if (status != TagWalkStatus::kTag) {
      // A size that breaks the rule may as well be the tag before it gone wrong: it goes too.
      if (status == TagWalkStatus::kPreviousTagSizeMismatch && !list.tags.empty()) list.tags.pop_back();
      list.end = TagWalkEnd::kFramingLost;
      break;
    }
    TagRecord record = RecordOf(tag);
    if (tag.type == kVideoTag && !tag.encrypted && tag.dataSize > 0 && CarriesNalUnits(tag.media) &&
        !ScanNalTag(walker, tag, nal, &record.damaged)) {
      list.end = TagWalkEnd::kReadFailed;
      break;
    }
    list.tags.push_back(record);
  }
  return list;
}
