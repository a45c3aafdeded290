// A bounded, allocation-free AMF0 reader that walks a script tag and keeps onMetaData's numbers,
// and the writers of the values Pellam's fresh onMetaData holds.
#include "amf0.h"

#include <cstring>

#include "byte_source.h"

namespace {

using namespace amf0;

// Walks a script tag body with one cursor, passed by reference through the readers, and builds
// such values by appending bytes to a vector. Parsing checks the tag's name, then reads the
// properties of its value; reading properties and skipping values call each other for nested data,
// handing the depth along. A false from a reader ends the whole parse, so nobody relies on where
// the cursor stands after it. The append functions keep no state: the caller must write a key
// before its value and close an object itself.
struct Cursor {
  const uint8_t* p;
  const uint8_t* end;
};

// Member pointers tie a key to the flag and the value it fills, so one loop serves the whole
// table. A further number needs a row here and two fields in MetaData.
struct NumberField {
  const char* key;
  bool MetaData::*present;
  double MetaData::*value;
};

struct BoolField {
  const char* key;
  bool MetaData::*present;
  bool MetaData::*value;
};

const NumberField kNumberFields[] = {
    {"duration", &MetaData::hasDuration, &MetaData::duration},
    {"filesize", &MetaData::hasFileSize, &MetaData::fileSize},
    {"videocodecid", &MetaData::hasVideoCodecId, &MetaData::videoCodecId},
    {"audiocodecid", &MetaData::hasAudioCodecId, &MetaData::audioCodecId},
};

const BoolField kBoolFields[] = {
    {"hasAudio", &MetaData::hasHasAudio, &MetaData::hasAudio},
    {"hasVideo", &MetaData::hasHasVideo, &MetaData::hasVideo},
};

size_t Left(const Cursor& c) { return static_cast<size_t>(c.end - c.p); }

bool Skip(Cursor& c, size_t count) {
  // The count is compared with the bytes left rather than added to the pointer first, so a length
  // of 0xFFFFFFFF from the body can't carry the cursor past the end.
  if (Left(c) < count) return false;
  c.p += count;
  return true;
}

bool ReadU8(Cursor& c, uint8_t* out) {
  if (Left(c) < 1) return false;
  *out = *c.p++;
  return true;
}

bool ReadU16(Cursor& c, uint32_t* out) {
  if (Left(c) < 2) return false;
  *out = ReadBigEndian16(c.p);
  c.p += 2;
  return true;
}

bool ReadU32(Cursor& c, uint32_t* out) {
  if (Left(c) < 4) return false;
  *out = ReadBigEndian32(c.p);
  c.p += 4;
  return true;
}

bool ReadDouble(Cursor& c, double* out) {
  if (Left(c) < 8) return false;
  // The high half comes first. The bits are then copied, not converted: 0x4029000000000000 becomes
  // 12.5.
  uint64_t bits = (uint64_t(ReadBigEndian32(c.p)) << 32) | ReadBigEndian32(c.p + 4);
  std::memcpy(out, &bits, sizeof bits);
  c.p += 8;
  return true;
}

// A short string: its bytes stay in the body, only pointer and length come back.
bool ReadShortString(Cursor& c, const uint8_t** text, uint32_t* length) {
  if (!ReadU16(c, length) || Left(c) < *length) return false;
  *text = c.p;
  c.p += *length;
  return true;
}

// The text has no terminator, so the lengths must match before a byte is compared. Only ASCII
// letters are folded: "Duration" matches "duration".
bool KeyIs(const uint8_t* text, uint32_t length, const char* key) {
  size_t keyLength = std::strlen(key);
  if (length != keyLength) return false;
  for (size_t i = 0; i < keyLength; i++) {
    char a = static_cast<char>(text[i]);
    char b = key[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

bool SkipValue(Cursor& c, int depth);

// An empty key followed by the end marker closes an object or an ECMA array.
bool AtObjectEnd(const Cursor& c) {
  return Left(c) >= 3 && c.p[0] == 0 && c.p[1] == 0 && c.p[2] == kObjectEnd;
}

// Walks key/value pairs up to the end marker; meta, when given, collects the known keys.
// An ECMA array whose end marker is missing may simply stop at the body's end.
bool ReadProperties(Cursor& c, int depth, MetaData* meta, bool endMayBeMissing) {
  for (;;) {
    // Tested before a key is read, since 0, 0, 9 would otherwise pass for an empty key whose value
    // has an unknown type. An empty key before another marker is an ordinary property.
    if (AtObjectEnd(c)) {
      c.p += 3;
      return true;
    }
    // Only a stop between two properties is forgiven; a body cut inside a key or a value still
    // fails.
    if (endMayBeMissing && Left(c) == 0) return true;
    const uint8_t* key;
    uint32_t keyLength;
    if (!ReadShortString(c, &key, &keyLength)) return false;
    // Nested properties come with no meta, so a "duration" deeper down is not taken for the file's
    // own. When no byte is left for the type, SkipValue reports the failure.
    if (meta == nullptr || Left(c) < 1) {
      if (!SkipValue(c, depth)) return false;
      continue;
    }
    // The type is only peeked at, because SkipValue reads the marker itself. The branches that
    // store a value step over it first.
    uint8_t type = *c.p;
    meta->entries++;
    if (type == kObject && KeyIs(key, keyLength, "keyframes")) meta->hasKeyframeIndex = true;
    bool stored = false;
    if (type == kNumber) {
      for (const NumberField& field : kNumberFields) {
        // A known key is stored only when its value has the expected type; a "duration" held as a
        // string is skipped and its flag stays false. When a key comes twice, the later value
        // stands and both count as entries.
        if (!KeyIs(key, keyLength, field.key)) continue;
        c.p++;
        if (!ReadDouble(c, &(meta->*field.value))) return false;
        meta->*field.present = true;
        stored = true;
        break;
      }
    } else if (type == kBoolean) {
      for (const BoolField& field : kBoolFields) {
        if (!KeyIs(key, keyLength, field.key)) continue;
        c.p++;
        uint8_t value;
        if (!ReadU8(c, &value)) return false;
        meta->*field.value = value != 0;
        meta->*field.present = true;
        stored = true;
        break;
      }
    }
    if (!stored && !SkipValue(c, depth)) return false;
  }
}

bool SkipValue(Cursor& c, int depth) {
  // This bounds the recursion, and with it the stack, whatever the body says: a value at depth 31
  // is still read, one at depth 32 fails the parse.
  if (depth >= kAmfDepthLimit) return false;
  uint8_t type;
  if (!ReadU8(c, &type)) return false;
  uint32_t length = 0;
  const uint8_t* text;
  switch (type) {
    case kNumber: return Skip(c, 8);
    case kBoolean: return Skip(c, 1);
    case kString: return ReadShortString(c, &text, &length);
    case kObject: return ReadProperties(c, depth + 1, nullptr, false);
    case kNull:
    case kUndefined:
    case kUnsupported: return true;
    case kReference: return Skip(c, 2);
    // The declared count is read past but not used; the end marker closes the array, and here,
    // unlike at the top level, it must be there.
    case kEcmaArray: return ReadU32(c, &length) && ReadProperties(c, depth + 1, nullptr, false);
    case kStrictArray: {
      uint32_t count;
      if (!ReadU32(c, &count)) return false;
      // Every value takes at least a byte, so a count past the bytes left is a lie.
      if (count > Left(c)) return false;
      // Each element takes at least its marker byte, so the loop can't run longer than the body.
      for (uint32_t i = 0; i < count; i++) {
        if (!SkipValue(c, depth + 1)) return false;
      }
      return true;
    }
    case kDate: return Skip(c, 10);
    case kLongString:
    case kXmlDocument: return ReadU32(c, &length) && Skip(c, length);
    case kTypedObject:
      return ReadShortString(c, &text, &length) && ReadProperties(c, depth + 1, nullptr, false);
    default: return false;  // movie clips, record sets, AMF3 switches and unknown markers
  }
}

bool ReadMetaDataValue(Cursor& c, MetaData* meta) {
  uint8_t type;
  if (!ReadU8(c, &type)) return false;
  if (type == kEcmaArray) {
    uint32_t count;
    // The count is ignored here too, so an array that declares one entry and holds four gives all
    // four.
    return ReadU32(c, &count) && ReadProperties(c, 1, meta, true);
  }
  if (type == kObject) return ReadProperties(c, 1, meta, false);
  return false;
}

}  // namespace

ScriptKind ParseScriptTag(const uint8_t* body, size_t size, MetaData* meta) {
  Cursor c{body, body + size};
  uint8_t type;
  const uint8_t* name;
  uint32_t nameLength;
  if (!ReadU8(c, &type) || type != kString || !ReadShortString(c, &name, &nameLength)) {
    return ScriptKind::kUnparsable;
  }
  // Cue points and other script data are not checked: only their name is read.
  if (!KeyIs(name, nameLength, "onMetaData")) return ScriptKind::kOtherName;
  // Values are gathered in a local and copied out at the end, so a parse that fails halfway leaves
  // the caller's meta untouched.
  MetaData found;
  if (!ReadMetaDataValue(c, &found)) return ScriptKind::kUnparsable;
  *meta = found;
  return ScriptKind::kMetaData;
}

namespace {

void AppendBigEndian(std::vector<uint8_t>& out, uint64_t value, int byteCount) {
  // Writes the highest of the chosen bytes first: 300 in two bytes is 1, then 44. Bits above
  // byteCount bytes are dropped.
  for (int i = byteCount - 1; i >= 0; i--) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

void AppendAmfNumber(std::vector<uint8_t>& out, double value) {
  out.push_back(kNumber);
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  AppendBigEndian(out, bits, 8);
}

void AppendAmfBoolean(std::vector<uint8_t>& out, bool value) {
  out.push_back(kBoolean);
  out.push_back(value ? 1 : 0);
}

// The two length bytes and the text carry no marker, because a property name has none; a string
// value is the same bytes after its marker.
void AppendAmfKey(std::vector<uint8_t>& out, const char* key) {
  size_t length = std::strlen(key);
  AppendBigEndian(out, length, 2);
  out.insert(out.end(), key, key + length);
}

void AppendAmfString(std::vector<uint8_t>& out, const char* text) {
  out.push_back(kString);
  AppendAmfKey(out, text);
}

void AppendAmfNumberArray(std::vector<uint8_t>& out, const std::vector<double>& values) {
  out.push_back(kStrictArray);
  // The count takes four bytes and each number its own marker and eight more, so two values make 1
  // + 4 + 18 = 23 bytes.
  AppendBigEndian(out, values.size(), 4);
  for (double value : values) AppendAmfNumber(out, value);
}

void AppendAmfObjectEnd(std::vector<uint8_t>& out) {
  const uint8_t end[3] = {0, 0, kObjectEnd};
  out.insert(out.end(), end, end + 3);
}
