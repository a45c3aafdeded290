// Reads the onMetaData script tag: the few values the checker compares with the stream.
#pragma once

#include <cstddef>
#include <cstdint>

struct MetaData {
  bool hasDuration = false;
  double duration = 0;
  bool hasFileSize = false;
  double fileSize = 0;
  bool hasVideoCodecId = false;
  double videoCodecId = 0;
  bool hasAudioCodecId = false;
  double audioCodecId = 0;
  bool hasHasAudio = false;
  bool hasAudio = false;
  bool hasHasVideo = false;
  bool hasVideo = false;
  uint32_t entries = 0;           // top-level entries of onMetaData, however many it names
  bool hasKeyframeIndex = false;  // a "keyframes" object (file positions and times to seek by)
};

enum class ScriptKind {
  kMetaData,    // "onMetaData" whose value parsed to its end
  kOtherName,   // a well-formed script tag with another name (cue points, access flags...)
  kUnparsable,  // no name, a bad value, or nesting past the depth limit
};

constexpr int kAmfDepthLimit = 32;

// Parses a script tag body; meta is filled only for kMetaData. Never reads outside
// [body, body + size) and never allocates.
ScriptKind ParseScriptTag(const uint8_t* body, size_t size, MetaData* meta);
