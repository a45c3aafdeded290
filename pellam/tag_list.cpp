// The list of tags Pellam plans with, made by the checker's tag walk and its frame scan.
#include "tag_list.h"

#include <algorithm>

#include "flv/frame_walk.h"
#include "tag_resync.h"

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
    record.encrypted = true;
    record.frame = true;
    return record;
  }
  record.codecAsChecked = media.codec;
  record.codec = media.codec >= 0 && media.codec < 256 ? static_cast<uint8_t>(media.codec) : 0;
  record.configuration = media.isConfiguration;
  record.configurationRecord = record.configuration && (!isVideo || IsConfigurationRecord(media));
  record.compositionTime = media.hasCompositionTime ? media.compositionTime : 0;
  bool command = isVideo && media.frameType == 5;
  record.frame = !record.configuration && !command;
  record.keyframe = record.frame && (!isVideo || media.frameType == 1);
  return record;
}

}  // namespace

bool IsMediaTag(const TagRecord& tag) { return tag.type == kAudioTag || tag.type == kVideoTag; }

bool StartTagCursor(TagCursor& cursor, const ByteSource& source, bool judgeFrames, bool resync) {
  InitReader(cursor.reader, source);
  cursor.judgeFrames = judgeFrames;
  cursor.resync = resync;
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

void StartTagCursorAt(TagCursor& cursor, const ByteSource& source, uint64_t offset, uint64_t index,
                      const std::vector<ResumePoint>* resumes, size_t readerSize) {
  InitReader(cursor.reader, source, readerSize);
  cursor.judgeFrames = false;
  cursor.confirmEach = false;
  cursor.index = index;
  cursor.readCount = index;
  cursor.replay = resumes;
  cursor.resync = resumes != nullptr;
  if (resumes != nullptr) {
    cursor.nextReplay = static_cast<size_t>(
        std::lower_bound(resumes->begin(), resumes->end(), index,
                         [](const ResumePoint& point, uint64_t at) { return point.index < at; }) -
        resumes->begin());
  }
  // The walk starts at a PreviousTagSize: the one before the tag.
  StartTagWalk(cursor.walker, cursor.reader,
               offset >= kFlvPreviousTagSizeSize ? offset - kFlvPreviousTagSizeSize : 0);
}

namespace {

// The walk starts again at the PreviousTagSize before the resume point's tag, which it does not
// judge: what stood before was damage.
void JumpTo(TagCursor& cursor, const ResumePoint& point) {
  StartTagWalk(cursor.walker, cursor.reader, point.offset - kFlvPreviousTagSizeSize);
  cursor.arrival = point;
  cursor.arrived = true;
}

bool ReplayPointHere(const TagCursor& cursor) {
  return cursor.replay != nullptr && cursor.nextReplay < cursor.replay->size() &&
         (*cursor.replay)[cursor.nextReplay].index == cursor.readCount;
}

// A tag whose header was read but that is not whole: counted, never copied.
TagRecord BrokenRecordOf(const FlvTag& tag) {
  FlvTag header = tag;
  header.media = FlvMediaHead();
  TagRecord record = RecordOf(header);
  record.broken = true;
  record.damaged = true;
  return record;
}

void HandOut(TagCursor& cursor, TagRecord record) {
  if (cursor.arrived) {
    record.resumed = cursor.arrival.lost;
    record.segmentStart = cursor.arrival.newSegment;
    cursor.arrived = false;
  }
  cursor.next = record;
  cursor.readCount++;
}

void StartSearchReaders(TagCursor& cursor) {
  const ByteSource& source = *cursor.reader.source;
  if (cursor.scan.source == nullptr) {
    InitReader(cursor.scan, source, 128 << 10);
    InitReader(cursor.probe, source, kJumpReadSize);
  }
}

bool ReadAhead(TagCursor& cursor, bool* previousStands);

// The first bytes of an audio body, which the repair judges against the audio around it as the
// checker does (a type byte flipped, an MP3 frame header).
bool KeepAudioHead(TagCursor& cursor, const FlvTag& tag, TagRecord& record) {
  size_t size = tag.dataSize < sizeof record.head ? tag.dataSize : sizeof record.head;
  if (size == 0) return true;
  const uint8_t* head = PeekBytes(cursor.reader, tag.dataOffset, size);
  if (head == nullptr) return false;
  std::copy(head, head + size, record.head);
  record.headSize = static_cast<uint8_t>(size);
  return true;
}

// After a break: where the search starts, and up to where the bytes belong to a tag counted.
struct BreakPlace {
  uint64_t from = 0;
  uint64_t counted = 0;
  bool brokenNow = false;  // the tag just read is handed out as broken
};

// Searches on from the break; false when the walk ends (with end set), though a broken tag read
// just now is still handed out.
bool GoOnAfterBreak(TagCursor& cursor, const BreakPlace& at, bool* handedOut) {
  *handedOut = at.brokenNow;
  ResumePlace place;
  ResumeSearch search =
      FindResumePlace(cursor.scan, cursor.probe, at.from, cursor.lastTimestamp, &place);
  if (search == ResumeSearch::kReadFailed) {
    cursor.end = TagWalkEnd::kReadFailed;
    *handedOut = false;
    return false;
  }
  uint64_t size = cursor.reader.source->size;
  uint64_t stop =
      search == ResumeSearch::kFound ? (place.newSegment ? place.fileHeader : place.offset) : size;
  if (stop > at.counted) cursor.bytesUnreadable += stop - at.counted;
  if (search == ResumeSearch::kNotFound) {
    cursor.end = TagWalkEnd::kFramingLost;
    cursor.endPending = at.brokenNow;
    return false;
  }
  ResumePoint point;
  point.index = cursor.readCount;
  point.offset = place.offset;
  point.newSegment = place.newSegment;
  point.lost = true;
  cursor.found.push_back(point);
  cursor.jump = point;
  cursor.jumpPending = true;
  return true;
}

// Planning meets a break in the framing: finds where to go on and reads the tag there.
bool Resynchronise(TagCursor& cursor, TagWalkStatus status, const FlvTag& tag,
                   bool* previousStands) {
  StartSearchReaders(cursor);
  BreakPlace at;
  if (status == TagWalkStatus::kPreviousTagSizeMismatch) {
    uint64_t after = cursor.walker.previousTagSizeOffset + kFlvPreviousTagSizeSize;
    if (IsConfirmedTagAt(cursor.probe, after, false, 0)) {
      // The size field alone broke: the tag before it and the one after are whole.
      ResumePoint point;
      point.index = cursor.readCount;
      point.offset = after;
      cursor.found.push_back(point);
      cursor.jump = point;
      cursor.jumpPending = true;
      return ReadAhead(cursor, previousStands);
    }
    // Its size may be what broke: the tag before goes, and its body is searched too.
    *previousStands = false;
    const TagRecord& previous = cursor.next;
    at.from = previous.offset + 1;
    at.counted = previous.offset + kFlvTagHeaderSize + previous.dataSize + kFlvPreviousTagSizeSize;
  } else if (status == TagWalkStatus::kTruncatedTagBody) {
    HandOut(cursor, BrokenRecordOf(tag));
    at.from = tag.offset + 1;
    at.counted = cursor.reader.source->size;
    at.brokenNow = true;
  } else {
    at.from = cursor.walker.stopOffset;
    at.counted = at.from;
  }
  bool handedOut = false;
  bool goesOn = GoOnAfterBreak(cursor, at, &handedOut);
  if (handedOut) return true;
  if (!goesOn) return false;
  bool ignored = true;
  return ReadAhead(cursor, &ignored);
}

// Reads the next tag of the walk into cursor.next; false when the walk ends here. previousStands
// says whether the tag read before stays whole (the PreviousTagSize after it fits).
bool ReadAhead(TagCursor& cursor, bool* previousStands) {
  *previousStands = true;
  if (cursor.endPending) return false;
  if (cursor.jumpPending) {
    cursor.jumpPending = false;
    JumpTo(cursor, cursor.jump);
  } else if (ReplayPointHere(cursor)) {
    JumpTo(cursor, (*cursor.replay)[cursor.nextReplay++]);
  }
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
    if (cursor.replay != nullptr && status == TagWalkStatus::kTruncatedTagBody) {
      // The same broken tag planning counted; after it the walk goes on only where planning did.
      HandOut(cursor, BrokenRecordOf(tag));
      cursor.endPending = !ReplayPointHere(cursor);
      return true;
    }
    if (cursor.resync && cursor.replay == nullptr)
      return Resynchronise(cursor, status, tag, previousStands);
    cursor.end = TagWalkEnd::kFramingLost;
    cursor.sizeBroken = status == TagWalkStatus::kPreviousTagSizeMismatch;
    return false;
  }
  TagRecord record = RecordOf(tag);
  if (cursor.judgeFrames && tag.type == kAudioTag && !KeepAudioHead(cursor, tag, record)) {
    cursor.end = TagWalkEnd::kReadFailed;
    return false;
  }
  if (cursor.judgeFrames && tag.type == kVideoTag) {
    // The checker's own frame check: the same verdict on every frame as Tarvic gives.
    int damages = CheckVideoFrame(cursor.walker, tag, &cursor.nal, nullptr, nullptr);
    if (damages < 0) {
      cursor.end = TagWalkEnd::kReadFailed;
      return false;
    }
    record.damaged = damages > 0;
  }
  cursor.lastTimestamp = tag.timestamp;
  HandOut(cursor, record);
  return true;
}

}  // namespace

bool NextTagRecord(TagCursor& cursor, TagRecord* record) {
  if (cursor.done) return false;
  bool stands = true;
  if (!cursor.confirmEach) {
    if (!ReadAhead(cursor, &stands)) {
      cursor.done = true;
      return false;
    }
    *record = cursor.next;
    cursor.index++;
    return true;
  }
  if (!cursor.pending && !ReadAhead(cursor, &stands)) {
    cursor.done = true;
    return false;
  }
  TagRecord current = cursor.next;
  // The tag is whole once the PreviousTagSize after it fits, which reading the next one checks.
  cursor.pending = ReadAhead(cursor, &stands);
  if (!cursor.pending) {
    cursor.done = true;
    // A size that breaks the rule may as well be the tag before it gone wrong: it goes too.
    if (cursor.sizeBroken) return false;
  }
  if (!stands) {
    current.broken = true;
    current.damaged = true;
  }
  *record = current;
  cursor.index++;
  return true;
}

TagList ListTags(const ByteSource& source, bool resync) {
  TagList list;
  TagCursor cursor;
  if (StartTagCursor(cursor, source, true, resync)) {
    TagRecord record;
    while (NextTagRecord(cursor, &record)) list.tags.push_back(record);
  }
  list.headerFlags = cursor.headerFlags;
  list.end = cursor.end;
  list.endOffset = cursor.walker.offset;
  list.resumes = cursor.found;
  list.bytesUnreadable = cursor.bytesUnreadable;
  return list;
}
