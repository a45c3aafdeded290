// The list of tags Pellam plans with, made by the checker's tag walk and its frame scan.
#include "tag_list.h"

#include "frame_walk.h"

namespace {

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
  NalContext nal;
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
    if (tag.type == kVideoTag) {
      // The checker's own frame check: the same verdict on every frame as Tarvic gives.
      int damages = CheckVideoFrame(walker, tag, &nal, nullptr, nullptr);
      if (damages < 0) {
        list.end = TagWalkEnd::kReadFailed;
        break;
      }
      record.damaged = damages > 0;
    }
    list.tags.push_back(record);
  }
  return list;
}
