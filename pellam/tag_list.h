// The tags of an FLV file as Pellam plans with them: where each lies and what kind of frame it
// holds.
#pragma once

#include <cstdint>
#include <vector>

#include "flv/byte_source.h"
#include "flv/flv_tags.h"
#include "flv/frame_walk.h"

constexpr uint8_t kAudioTag = kFlvAudioTag;
constexpr uint8_t kVideoTag = kFlvVideoTag;
constexpr uint8_t kScriptTag = kFlvScriptTag;

// One tag as the rules see it.
struct TagRecord {
  uint64_t offset = 0;               // the tag header's first byte in the input
  uint32_t dataSize = 0;             // the body's size
  uint32_t timestamp = 0;            // decode time in ms, extension byte included
  int32_t compositionTime = 0;       // presentation minus decode time, ms
  uint8_t type = 0;                  // kAudioTag, kVideoTag or kScriptTag
  uint8_t codec = 0;                 // sound format, or video codec id (0 for an extended header)
  bool keyframe = false;             // a video keyframe; every audio frame counts as one
  bool configuration = false;        // codec configuration or sequence end: no time of its own
  bool configurationRecord = false;  // a configuration the frames after it are decoded with
  bool frame = false;  // an audio or video frame with a time (not configuration, command or empty)
  bool damaged = false;  // its frame data is damaged
  bool broken = false;   // not a whole tag: its size or its PreviousTagSize broke; never copied
  bool resumed = false;  // the first tag found again after a break that lost something
  bool segmentStart = false;  // the first tag after a second file header
  bool encrypted = false;
  int64_t codecAsChecked = -1;  // the codec as the checker names it (FourCC codecs too)
  // An audio body's first bytes, for the rules that judge it against the stream around it.
  uint8_t head[8] = {};
  uint8_t headSize = 0;
};

// A place where the walk went on after a break in the framing, so that a walk again over the
// same file jumps the same way.
struct ResumePoint {
  uint64_t index = 0;       // of the first tag read there
  uint64_t offset = 0;      // its header
  bool newSegment = false;  // a file header of its own stands before it
  bool lost = false;        // something between was not read: bytes, or a broken tag
};

// How the walk over the tags ended.
enum class TagWalkEnd {
  kComplete,     // in step with the tags to the end of the file
  kFramingLost,  // truncated, a broken PreviousTagSize, an unknown tag, junk after the last tag
  kNotFlv,       // no FLV header
  kReadFailed,
};

struct TagList {
  uint8_t headerFlags = 0;
  std::vector<TagRecord> tags;  // every whole tag before any damage to the framing
  TagWalkEnd end = TagWalkEnd::kComplete;
  uint64_t endOffset = 0;  // where the walk stopped
  // With resync: the places the walk went on, and the bytes that were not in any tag.
  std::vector<ResumePoint> resumes;
  uint64_t bytesUnreadable = 0;
};

// The tags one after the other, with the checker's own walk; with judgeFrames, H.264 and HEVC
// frames are read whole to find damaged frame data, other bodies never. A tag is handed out only
// once the PreviousTagSize after it is read: one whose size field may have broken never is, or
// (with resync) is handed out as broken. Memory stays flat however long the file.
struct TagCursor {
  BufferedReader reader;
  TagWalker walker;
  NalContext nal;
  bool judgeFrames = true;
  // Hands a tag out only after the PreviousTagSize after it: when planning. A walk again over
  // tags already planned goes without, so that it reads strictly forward.
  bool confirmEach = true;
  bool pending = false;  // a tag read, waiting for the PreviousTagSize after it
  TagRecord next;
  uint64_t index = 0;  // of the next tag handed out, counted from the file's first tag
  bool done = false;
  bool sizeBroken = false;  // the walk ended at a PreviousTagSize that breaks the file's rule
  TagWalkEnd end = TagWalkEnd::kComplete;
  uint8_t headerFlags = 0;
  // Repair goes on after a break in the framing where the tags can be found again; a tag whose
  // size or PreviousTagSize broke is then handed out as broken, and the places are kept in found.
  bool resync = false;
  std::vector<ResumePoint> found;
  const std::vector<ResumePoint>* replay = nullptr;  // a walk again jumps where planning did
  size_t nextReplay = 0;
  uint64_t readCount = 0;  // the index of the next tag read
  uint64_t bytesUnreadable = 0;
  uint32_t lastTimestamp = 0;
  bool jumpPending = false;  // go on at jump before the next read
  ResumePoint jump;
  bool endPending = false;  // the tag handed out last was the last one
  ResumePoint arrival;      // how the walk came to the tag read next
  bool arrived = false;
  BufferedReader scan;   // the search, strictly forward
  BufferedReader probe;  // its look at each candidate's end
};

// From the file header on; false (with end set) when there is no FLV header.
bool StartTagCursor(TagCursor& cursor, const ByteSource& source, bool judgeFrames,
                    bool resync = false);
// From the tag at offset on, numbered from index: a walk again over tags already planned, without
// the frame check and without waiting for the next PreviousTagSize, going on at the resume
// points planning found.
// readerSize is the most its reader reads at once: a walk after tag headers only reads a page
// at each header it does not hold yet, so that a body larger than that is stepped over.
void StartTagCursorAt(TagCursor& cursor, const ByteSource& source, uint64_t offset, uint64_t index,
                      const std::vector<ResumePoint>* resumes = nullptr,
                      size_t readerSize = kReaderBufferSize);
// The next whole tag; false at the end or where the framing is lost (see end).
bool NextTagRecord(TagCursor& cursor, TagRecord* record);

// Every whole tag in a list, for tests and small files; with resync as repair reads them.
TagList ListTags(const ByteSource& source, bool resync = false);

bool IsMediaTag(const TagRecord& tag);
