// The onMetaData reader on well-formed, odd and hostile script bodies.
#include "amf0.h"

#include <gtest/gtest.h>

#include "flv_test_writer.h"

namespace {

// Builds script tag bodies byte by byte and checks what the parser makes of them. Each body starts
// with a name and the marker of its value; the tests then append properties, nested values or a
// broken tail. Markers are written as plain numbers, so the tests do not lean on the constants the
// reader uses. Good bodies are checked for the values kept and the entries counted, bad ones for a
// plain refusal.
Bytes NamedBody(const char* name, uint8_t valueType) {
  Bytes body;
  body.push_back(2);
  AppendAmfKey(body, name);
  body.push_back(valueType);
  return body;
}

ScriptKind Parse(const Bytes& body, MetaData* meta) {
  return ParseScriptTag(body.data(), body.size(), meta);
}

TEST(Amf0, ReadsNumbersAndFlagsOfAnEcmaArray) {
  Bytes body = NamedBody("onMetaData", 8);
  AppendBigEndian(body, 4, 4);
  AppendAmfNumberProperty(body, "duration", 12.5);
  AppendAmfKey(body, "encoder");
  // A string value is put together from its marker and the key writer, since a length and its text
  // look the same in both places.
  body.push_back(2);
  AppendAmfKey(body, "Lavf");
  AppendAmfKey(body, "hasVideo");
  body.push_back(1);
  body.push_back(1);
  AppendAmfNumberProperty(body, "filesize", 1234);
  body.insert(body.end(), {0, 0, 9});
  MetaData meta;
  ASSERT_EQ(Parse(body, &meta), ScriptKind::kMetaData);
  EXPECT_TRUE(meta.hasDuration);
  EXPECT_DOUBLE_EQ(meta.duration, 12.5);
  EXPECT_TRUE(meta.hasHasVideo && meta.hasVideo);
  EXPECT_DOUBLE_EQ(meta.fileSize, 1234);
  EXPECT_FALSE(meta.hasAudioCodecId);
  // The entries are duration, encoder, hasVideo and filesize: the string counts too, though its
  // value is not kept.
  EXPECT_EQ(meta.entries, 4u);
  EXPECT_FALSE(meta.hasKeyframeIndex);
}

TEST(Amf0, ReadsAnObjectAndSkipsNestedValues) {
  Bytes body = NamedBody("onMetaData", 3);
  AppendAmfKey(body, "keyframes");
  body.push_back(3);
  AppendAmfKey(body, "times");
  body.push_back(10);
  // The strict array holds two elements: a number, marker 0 and eight zero bytes, and then a null,
  // which is its marker alone.
  AppendBigEndian(body, 2, 4);
  body.push_back(0);
  AppendBigEndian(body, 0, 8);
  body.push_back(5);
  // This closes the "keyframes" object. The keys after it belong to onMetaData again, up to the
  // second end marker.
  body.insert(body.end(), {0, 0, 9});
  AppendAmfKey(body, "created");
  body.push_back(11);
  // A date's payload is ten bytes, and the reader must step over all of them to find the next key.
  AppendBigEndian(body, 0, 10);
  AppendAmfKey(body, "note");
  body.push_back(12);
  AppendBigEndian(body, 3, 4);
  body.insert(body.end(), {'a', 'b', 'c'});
  AppendAmfNumberProperty(body, "duration", 3);
  body.insert(body.end(), {0, 0, 9});
  MetaData meta;
  ASSERT_EQ(Parse(body, &meta), ScriptKind::kMetaData);
  EXPECT_DOUBLE_EQ(meta.duration, 3);
  EXPECT_EQ(meta.entries, 4u);  // the nested keys are the index's, not onMetaData's
  EXPECT_TRUE(meta.hasKeyframeIndex);
}

TEST(Amf0, AcceptsAnEcmaArrayWithoutItsEndMarker) {
  Bytes body = NamedBody("onMetaData", 8);
  AppendBigEndian(body, 1, 4);
  // The body ends right after a whole property, the one place where a missing end marker is
  // accepted.
  AppendAmfNumberProperty(body, "duration", 7);
  MetaData meta;
  ASSERT_EQ(Parse(body, &meta), ScriptKind::kMetaData);
  EXPECT_DOUBLE_EQ(meta.duration, 7);
}

TEST(Amf0, OtherNamesAreNotMetadata) {
  MetaData meta;
  EXPECT_EQ(Parse(NamedBody("onCuePoint", 5), &meta), ScriptKind::kOtherName);
  EXPECT_FALSE(meta.hasDuration);
}

struct Hostile {
  const char* name;
  Bytes body;
};

// Values nested inside each other until the body simply stops.
Bytes Deep(int depth, uint8_t type) {
  Bytes body = NamedBody("onMetaData", 3);
  AppendAmfKey(body, "x");
  for (int i = 0; i < depth; i++) {
    body.push_back(type);
    // Both kinds of array carry a count after the marker, here 1, but the elements of a strict
    // array have no keys. Each level therefore looks valid, and it is the depth limit that stops
    // the walk.
    if (type == 10 || type == 8) AppendBigEndian(body, 1, 4);
    if (type != 10) AppendAmfKey(body, "x");
  }
  return body;
}

Bytes WithTail(Bytes body, const Bytes& tail) {
  body.insert(body.end(), tail.begin(), tail.end());
  return body;
}

TEST(Amf0, HostileBodiesAreUnparsableNotFatal) {
  // Most tails start with 0, 1, 'd', a one-letter key, so the fault lies in the value after it.
  // The strict array, for example, claims 0xFFFFFFFF elements with a single byte left, and the
  // short number has one of its eight bytes.
  const Hostile cases[] = {
      {"empty", {}},
      {"name only", {2}},
      {"name longer than the body", {2, 0xFF, 0xFF, 'o'}},
      {"number cut short", WithTail(NamedBody("onMetaData", 3), {0, 1, 'd', 0, 0x40})},
      {"string longer than the body",
       WithTail(NamedBody("onMetaData", 3), {0, 1, 'd', 2, 0xFF, 0xFF})},
      {"long string longer than the body",
       WithTail(NamedBody("onMetaData", 3), {0, 1, 'd', 12, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"strict array with a huge count",
       WithTail(NamedBody("onMetaData", 3), {0, 1, 'd', 10, 0xFF, 0xFF, 0xFF, 0xFF, 5})},
      {"objects nested deep", Deep(10000, 3)},
      {"arrays nested deep", Deep(10000, 10)},
      {"ecma arrays nested deep", Deep(10000, 8)},
      {"object without an end", WithTail(NamedBody("onMetaData", 3), {0, 1, 'd', 5})},
      {"unknown marker", WithTail(NamedBody("onMetaData", 3), {0, 1, 'd', 0x42})},
      {"metadata value is a number", NamedBody("onMetaData", 0)},
  };
  for (const Hostile& c : cases) {
    // A fresh meta for each case, so nothing carries over from the one before.
    MetaData meta;
    EXPECT_EQ(Parse(c.body, &meta), ScriptKind::kUnparsable) << c.name;
    EXPECT_FALSE(meta.hasDuration) << c.name;
  }
}

TEST(Amf0, NestingUpToTheLimitParses) {
  // With a limit of 32 this nests 30 objects: the innermost is entered at depth 30 and its
  // properties are read at depth 31.
  const int depth = kAmfDepthLimit - 2;
  Bytes body = NamedBody("onMetaData", 3);
  for (int i = 0; i < depth; i++) {
    AppendAmfKey(body, "x");
    body.push_back(3);
  }
  // One end marker more than the nested objects, because onMetaData's own object must be closed as
  // well.
  for (int i = 0; i <= depth; i++) body.insert(body.end(), {0, 0, 9});
  MetaData meta;
  EXPECT_EQ(Parse(body, &meta), ScriptKind::kMetaData);
}

}  // namespace
