// The tags of an FLV file as Pellam plans with them: where each lies and what kind of frame it holds.
#pragma once

#include <cstdint>
#include <vector>

#include "byte_source.h"
#include "flv_tags.h"

constexpr uint8_t kAudioTag = kFlvAudioTag;
constexpr uint8_t kVideoTag = kFlvVideoTag;
constexpr uint8_t kScriptTag = kFlvScriptTag;

// One tag: 32 bytes, so that even a long recording's list stays small.
struct TagRecord {
  uint64_t offset = 0;     // the tag header's first byte in the input
  uint32_t dataSize = 0;   // the body's size
  uint32_t timestamp = 0;  // decode time in ms, extension byte included
  int32_t compositionTime = 0;  // presentation minus decode time, ms
  uint8_t type = 0;        // kAudioTag, kVideoTag or kScriptTag
  uint8_t codec = 0;       // sound format, or video codec id (0 for an extended header)
  bool keyframe = false;   // a video keyframe; every audio frame counts as one
  bool configuration = false;  // codec configuration or sequence end: no time of its own
  bool frame = false;      // an audio or video frame with a time (not configuration, command or empty)
  bool damaged = false;    // its frame data is damaged
};

// How the walk over the tags ended.
enum class TagWalkEnd {
  kComplete,      // in step with the tags to the end of the file
  kFramingLost,   // truncated, a broken PreviousTagSize, an unknown tag, junk after the last tag
  kNotFlv,        // no FLV header
  kReadFailed,
};

struct TagList {
  uint8_t headerFlags = 0;
  std::vector<TagRecord> tags;  // every whole tag before any damage to the framing
  TagWalkEnd end = TagWalkEnd::kComplete;
  uint64_t endOffset = 0;  // where the walk stopped
};

// Walks source tag by tag with the checker's own walk; reads H.264 and HEVC frames whole to find
// damaged frame data, other bodies not at all.
TagList ListTags(const ByteSource& source);

bool IsMediaTag(const TagRecord& tag);
