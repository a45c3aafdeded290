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

bool StartTagCursor(TagCursor& cursor, const ByteSource& source, bool judgeFrames) {
  InitReader(cursor.reader, source);
  cursor.judgeFrames = judgeFrames;
  FlvHeader header;
  FlvHeaderStatus status = ReadFlvHeader(cursor.reader, &header);
  if (status != FlvHeaderStatus::kOk) {
    cursor.done = true;
    cursor.end =
        status == FlvHeaderStatus::kReadFailed ? TagWalkEnd::kReadFailed : TagWalkEnd::kNotFlv;
    return false;
  }
  cursor.headerFlags = header.flags;
  StartTagWalk(cursor.walker, cursor.reader, header.dataOffset);
  return true;
}

void StartTagCursorAt(TagCursor& cursor, const ByteSource& source, uint64_t offset,
                      uint64_t index) {
  InitReader(cursor.reader, source);
  cursor.judgeFrames = false;
  cursor.confirmEach = false;
  cursor.index = index;
  // The walk starts at a PreviousTagSize: the one before the tag.
  StartTagWalk(cursor.walker, cursor.reader,
               offset >= kFlvPreviousTagSizeSize ? offset - kFlvPreviousTagSizeSize : 0);
}

// Reads the next tag of the walk into cursor.next; false when the walk ends here.
static bool ReadAhead(TagCursor& cursor) {
  FlvTag tag;
  TagWalkStatus status = NextTag(cursor.walker, &tag);
  if (status == TagWalkStatus::kEnd || status == TagWalkStatus::kEndAfterBody) {
    cursor.end = TagWalkEnd::kComplete;
    return false;
  }
  if (status == TagWalkStatus::kReadFailed) {
    cursor.end = TagWalkEnd::kReadFailed;
    return false;
  }
  if (status != TagWalkStatus::kTag) {
    cursor.end = TagWalkEnd::kFramingLost;
    cursor.sizeBroken = status == TagWalkStatus::kPreviousTagSizeMismatch;
    return false;
  }
  TagRecord record = RecordOf(tag);
  if (cursor.judgeFrames && tag.type == kVideoTag) {
    // The checker's own frame check: the same verdict on every frame as Tarvic gives.
    int damages = CheckVideoFrame(cursor.walker, tag, &cursor.nal, nullptr, nullptr);
    if (damages < 0) {
      cursor.end = TagWalkEnd::kReadFailed;
      return false;
    }
    record.damaged = damages > 0;
  }
  cursor.next = record;
  return true;
}

bool NextTagRecord(TagCursor& cursor, TagRecord* record) {
  if (cursor.done) return false;
  if (!cursor.confirmEach) {
    if (!ReadAhead(cursor)) {
      cursor.done = true;
      return false;
    }
    *record = cursor.next;
    cursor.index++;
    return true;
  }
  if (!cursor.pending && !ReadAhead(cursor)) {
    cursor.done = true;
    return false;
  }
  TagRecord current = cursor.next;
  // The tag is whole once the PreviousTagSize after it fits, which reading the next one checks.
  cursor.pending = ReadAhead(cursor);
  if (!cursor.pending) {
    cursor.done = true;
    // A size that breaks the rule may as well be the tag before it gone wrong: it goes too.
    if (cursor.sizeBroken) return false;
  }
  *record = current;
  cursor.index++;
  return true;
}

TagList ListTags(const ByteSource& source) {
  TagList list;
  TagCursor cursor;
  if (StartTagCursor(cursor, source, true)) {
    TagRecord record;
    while (NextTagRecord(cursor, &record)) list.tags.push_back(record);
  }
  list.headerFlags = cursor.headerFlags;
  list.end = cursor.end;
  list.endOffset = cursor.walker.offset;
  return list;
}
