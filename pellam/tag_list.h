// The tags of an FLV file as Pellam plans with them: where each lies and what kind of frame it
// holds.
#pragma once

#include <cstdint>
#include <vector>

#include "byte_source.h"
#include "flv_tags.h"
#include "frame_walk.h"

constexpr uint8_t kAudioTag = kFlvAudioTag;
constexpr uint8_t kVideoTag = kFlvVideoTag;
constexpr uint8_t kScriptTag = kFlvScriptTag;

// One tag as the rules see it.
struct TagRecord {
  uint64_t offset = 0;          // the tag header's first byte in the input
  uint32_t dataSize = 0;        // the body's size
  uint32_t timestamp = 0;       // decode time in ms, extension byte included
  int32_t compositionTime = 0;  // presentation minus decode time, ms
  uint8_t type = 0;             // kAudioTag, kVideoTag or kScriptTag
  uint8_t codec = 0;            // sound format, or video codec id (0 for an extended header)
  bool keyframe = false;        // a video keyframe; every audio frame counts as one
  bool configuration = false;   // codec configuration or sequence end: no time of its own
  bool frame = false;  // an audio or video frame with a time (not configuration, command or empty)
  bool damaged = false;  // its frame data is damaged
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
};

// The tags one after the other, with the checker's own walk; with judgeFrames, H.264 and HEVC
// frames are read whole to find damaged frame data, other bodies never. A tag is handed out only
// once the PreviousTagSize after it fits: one whose size field may have broken never is. Memory
// stays flat however long the file.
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
};

// From the file header on; false (with end set) when there is no FLV header.
bool StartTagCursor(TagCursor& cursor, const ByteSource& source, bool judgeFrames);
// From the tag at offset on, numbered from index: a walk again over tags already planned, without
// the frame check and without waiting for the next PreviousTagSize.
void StartTagCursorAt(TagCursor& cursor, const ByteSource& source, uint64_t offset, uint64_t index);
// The next whole tag; false at the end or where the framing is lost (see end).
bool NextTagRecord(TagCursor& cursor, TagRecord* record);

// Every whole tag in a list, for tests and small files.
TagList ListTags(const ByteSource& source);

bool IsMediaTag(const TagRecord& tag);
