// AMF0 as script tags hold it: the reader of onMetaData (the few values the checker compares with
// the stream) and the writers of the values a fresh onMetaData holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The byte before each AMF0 value, which the reader and the writers share.
namespace amf0 {
enum Marker : uint8_t {
  kNumber = 0,
  kBoolean = 1,
  kString = 2,
  kObject = 3,
  kMovieClip = 4,
  kNull = 5,
  kUndefined = 6,
  kReference = 7,
  kEcmaArray = 8,
  kObjectEnd = 9,
  kStrictArray = 10,
  kDate = 11,
  kLongString = 12,
  kUnsupported = 13,
  kRecordSet = 14,
  kXmlDocument = 15,
  kTypedObject = 16,
};
}  // namespace amf0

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

// AMF0 values as onMetaData holds them, appended to out.
void AppendAmfNumber(std::vector<uint8_t>& out, double value);
void AppendAmfBoolean(std::vector<uint8_t>& out, bool value);
void AppendAmfString(std::vector<uint8_t>& out, const char* text);
void AppendAmfKey(std::vector<uint8_t>& out, const char* key);  // a property name, no type marker
void AppendAmfNumberArray(std::vector<uint8_t>& out, const std::vector<double>& values);  // strict
void AppendAmfObjectEnd(std::vector<uint8_t>& out);
