// Damaged frame data in real ffmpeg/x264/x265 files: zeroed ranges and broken NAL lengths give 7;
// sound frames of every shape, and zero runs where they may be, give 0.
#include "flv/flv_checker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "flv/flv_tags.h"
#include "flv/flv_test_writer.h"

namespace {

// Checks CheckFlv against fixture files held in memory and against copies with chosen bytes
// changed. TagsOf, FramesOfAtLeast and LengthFields locate the tags, coded frames and NAL length
// fields, so a test knows the exact offsets it damages. Zero and WithBody change a copy, Check
// judges it, and Describe lists the findings when an expectation fails. Offsets taken from one
// copy hold for another only while no body has changed its length. The last test runs the built
// program instead of calling the checker.
Bytes LoadFixture(const std::string& name) {
  Bytes bytes = ReadFixture(TARVIC_TESTDATA_DIR, name);
  // An ASSERT would not compile in a function that returns a value, so a missing fixture is
  // recorded here and the test goes on with empty bytes.
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

CheckResult Check(const Bytes& bytes) {
  MemorySource memory{bytes.data(), bytes.size()};
  ByteSource source = MakeMemorySource(memory);
  return CheckFlv(source, CheckOptions());
}

std::string Describe(const CheckResult& result) {
  std::string text;
  for (const Finding& f : result.findings)
    text += std::to_string(f.offset) + " " + f.message + "\n";
  return text;
}

size_t CountOf(const CheckResult& result, FindingKind kind) {
  size_t count = 0;
  // Adds 1 for each match. Only stored findings are seen, so the result stays within the limit per
  // kind.
  for (const Finding& f : result.findings) count += f.kind == kind;
  return count;
}

// Every tag, read with the same walk the checker uses.
std::vector<FlvTag> TagsOf(const Bytes& bytes) {
  MemorySource memory{bytes.data(), bytes.size()};
  ByteSource source = MakeMemorySource(memory);
  BufferedReader reader;
  InitReader(reader, source);
  TagWalker walker;
  std::vector<FlvTag> tags;
  // The 9 is the data offset, which suits fixtures with a plain nine-byte file header. The lambda
  // captures nothing, so the vector reaches it through the context pointer.
  ForEachTag(
      walker, reader, 9,
      [](void* context, TagWalker&, const FlvTag& tag) {
        static_cast<std::vector<FlvTag>*>(context)->push_back(tag);
        return true;
      },
      &tags);
  return tags;
}

// The last condition also protects the subtraction in FramesOfAtLeast: with no payload behind the
// header it could wrap to a huge size.
bool IsCodedVideoFrame(const FlvTag& tag) {
  return tag.type == kFlvVideoTag && CarriesNalUnits(tag.media) && !tag.media.isConfiguration &&
         tag.media.payloadOffset < tag.dataSize;
}

// The coded frames with at least minimum payload bytes.
std::vector<FlvTag> FramesOfAtLeast(const Bytes& bytes, uint64_t minimum) {
  std::vector<FlvTag> frames;
  for (const FlvTag& tag : TagsOf(bytes)) {
    if (IsCodedVideoFrame(tag) && tag.dataSize - tag.media.payloadOffset >= minimum)
      frames.push_back(tag);
  }
  return frames;
}

uint64_t PayloadStart(const FlvTag& tag) { return tag.dataOffset + tag.media.payloadOffset; }

// Offsets of the 4-byte NAL length fields of a frame.
std::vector<uint64_t> LengthFields(const Bytes& bytes, const FlvTag& tag) {
  std::vector<uint64_t> fields;
  // Each step skips the four length bytes and the unit: a field at 100 holding 50 leads to the
  // next at 154. This needs intact lengths, so the tests call it on bytes whose frames are not yet
  // damaged.
  for (uint64_t at = PayloadStart(tag); at + 4 <= TagBodyEnd(tag);) {
    fields.push_back(at);
    at += 4 + ReadBigEndian32(bytes.data() + at);
  }
  return fields;
}

// The caller must keep the range inside the file, as nothing is checked here.
void Zero(Bytes& bytes, uint64_t from, uint64_t size) {
  std::fill(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + size),
            0);
}

// The file with one tag's body replaced: its size fields follow, the rest is moved.
Bytes WithBody(const Bytes& bytes, const FlvTag& tag, const Bytes& body) {
  Bytes out(bytes.begin(), bytes.begin() + static_cast<long>(tag.offset));
  uint32_t timestamp = tag.timestamp;
  AppendTag(out, tag.type, timestamp, body);
  // Resumes four bytes past the old body, because the old PreviousTagSize has to go with the tag
  // it described. Everything behind the tag moves when the new body has another length.
  out.insert(out.end(), bytes.begin() + static_cast<long>(TagBodyEnd(tag) + 4), bytes.end());
  return out;
}

Bytes BodyOf(const Bytes& bytes, const FlvTag& tag) {
  return Bytes(bytes.begin() + static_cast<long>(tag.dataOffset),
               bytes.begin() + static_cast<long>(TagBodyEnd(tag)));
}

const char* const kSoundShapes[] = {"high_rate.flv",  "h264_baseline.flv", "h264_bframes.flv",
                                    "h264_intra.flv", "h264_low_rate.flv", "hevc_enhanced.flv",
                                    "h264_aac.flv",   "video_only.flv",    "keyframe_index.flv"};

TEST(FrameData, SoundFramesOfEveryShapeAreSound) {
  for (const char* name : kSoundShapes) {
    Bytes bytes = LoadFixture(name);
    CheckResult result = Check(bytes);
    EXPECT_EQ(result.exitCode, kExitSound) << name << "\n" << Describe(result);
    // Guards against a fixture that passes because it has no frames to look at.
    EXPECT_GT(FramesOfAtLeast(bytes, 1).size(), 10u) << name << ": its frames are walked";
  }
}

// One zeroed range of each size in the middle of several frames, no tag header touched.
TEST(FrameData, ZeroedRangesInsideFramesAreDamage) {
  for (const char* name : {"high_rate.flv", "hevc_enhanced.flv", "h264_intra.flv"}) {
    Bytes original = LoadFixture(name);
    for (uint64_t size : {512, 1024, 4096}) {
      // The extra 200 bytes leave at least 100 payload bytes on each side of the zeroed range.
      std::vector<FlvTag> frames = FramesOfAtLeast(original, size + 200);
      if (std::string(name) != "high_rate.flv" && size == 4096 && frames.empty()) continue;
      ASSERT_GE(frames.size(), 1u) << name << " has frames over " << size << " bytes";
      // The step picks at most three frames spread over the file: with 30 frames it is 11 and
      // takes 0, 11 and 22.
      for (size_t pick = 0; pick < frames.size(); pick += frames.size() / 3 + 1) {
        const FlvTag& frame = frames[pick];
        Bytes bytes = original;
        // Centres the range: a payload of 5000 bytes with 1024 zeros starts them 1988 bytes in.
        uint64_t from =
            PayloadStart(frame) + (frame.dataSize - frame.media.payloadOffset - size) / 2;
        Zero(bytes, from, size);
        CheckResult result = Check(bytes);
        ASSERT_EQ(result.exitCode, kExitDamagedFrame)
            << name << ", " << size << " zeros at " << from << "\n"
            << Describe(result);
        bool located = false;
        for (const Finding& f : result.findings) {
          if (f.kind != FindingKind::kZeroRunInFrame && f.kind != FindingKind::kNalLengthPastFrame)
            continue;
          // Zeros can also cover a length field, so either kind may report the damage. At least
          // one finding has to start inside the range, and each of them must name the time of the
          // chosen frame.
          located |= f.offset >= from && f.offset < from + size;
          EXPECT_NE(f.message.find("at " + std::to_string(frame.timestamp) + " ms"),
                    std::string::npos)
              << f.message;
        }
        EXPECT_TRUE(located) << Describe(result);
      }
    }
  }
}

TEST(FrameData, TheReportGivesTheRunItsLengthAndTheFrameTime) {
  Bytes bytes = LoadFixture("high_rate.flv");
  // A unit big enough to hold the whole run.
  FlvTag frame;
  uint64_t from = 0;
  for (const FlvTag& candidate : FramesOfAtLeast(bytes, 3000)) {
    for (uint64_t field : LengthFields(bytes, candidate)) {
      // Zero stands for none found yet, since offset 0 belongs to the file header. A unit over
      // 1500 bytes has room for 200 untouched bytes and the 1024 zeros.
      if (from == 0 && ReadBigEndian32(bytes.data() + field) > 1500) {
        frame = candidate;
        from = field + 4 + 200;
      }
    }
  }
  ASSERT_NE(from, 0u);
  Zero(bytes, from, 1024);
  CheckResult result = Check(bytes);
  ASSERT_EQ(CountOf(result, FindingKind::kZeroRunInFrame), 1u) << Describe(result);
  for (const Finding& f : result.findings) {
    if (f.kind != FindingKind::kZeroRunInFrame) continue;
    // Offset and length are compared exactly, so this depends on fixture bytes next to the range
    // that are not zero; otherwise the run would be longer.
    EXPECT_EQ(f.offset, from);
    EXPECT_EQ(f.message, "1024 zero bytes in a row inside the video frame at " +
                             std::to_string(frame.timestamp) + " ms");
  }
}

TEST(FrameData, ZerosOverNalLengthFieldsAreDamage) {
  Bytes original = LoadFixture("high_rate.flv");
  int tried = 0;
  for (const FlvTag& frame : FramesOfAtLeast(original, 2000)) {
    std::vector<uint64_t> fields = LengthFields(original, frame);
    // Three fields are needed so that the damaged second unit has another one behind it.
    if (fields.size() < 3 || tried == 5) continue;
    tried++;
    // From just before the second field over it and into the unit after it.
    Bytes bytes = original;
    // Covers 20 bytes of the first unit, the 4-byte field and 176 bytes from there on.
    Zero(bytes, fields[1] - 20, 200);
    CheckResult result = Check(bytes);
    EXPECT_EQ(result.exitCode, kExitDamagedFrame) << Describe(result);
  }
  EXPECT_EQ(tried, 5) << "four slices a frame give several units";
}

TEST(FrameData, BrokenNalLengthsAreDamage) {
  Bytes original = LoadFixture("high_rate.flv");
  FlvTag frame = FramesOfAtLeast(original, 2000)[3];
  std::vector<uint64_t> fields = LengthFields(original, frame);
  ASSERT_GE(fields.size(), 2u);
  // Three ways to run past the frame: a first unit as long as the whole tag body, a last unit one
  // byte too long, and a length near the 31-bit limit.
  struct Case {
    uint64_t field;
    uint32_t length;
  } cases[] = {{fields[0], frame.dataSize},
               {fields.back(), ReadBigEndian32(original.data() + fields.back()) + 1},
               {fields[1], 0x7FFFFFFF}};
  for (const Case& c : cases) {
    Bytes bytes = original;
    // Writes the length with its highest byte first, as ReadBigEndian32 expects: the shifts are
    // 24, 16, 8 and 0.
    for (int i = 0; i < 4; i++) bytes[c.field + i] = static_cast<uint8_t>(c.length >> (24 - 8 * i));
    CheckResult result = Check(bytes);
    EXPECT_EQ(result.exitCode, kExitDamagedFrame) << Describe(result);
    EXPECT_GE(CountOf(result, FindingKind::kNalLengthPastFrame), 1u) << Describe(result);
  }
}

// Where zeros or other framings are allowed, nothing is found.
TEST(FrameData, AllowedShapesAreSound) {
  Bytes high = LoadFixture("high_rate.flv");
  std::vector<FlvTag> frames = FramesOfAtLeast(high, 2000);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  std::vector<Case> cases;
  {
    // Start codes instead of length fields in every frame: Annex B as some encoders send it.
    Bytes bytes = high;
    for (const FlvTag& frame : FramesOfAtLeast(high, 1)) {
      // The fields are looked up in the untouched file, because the copy loses its lengths as it
      // is rewritten. A start code is as long as the field it replaces, so nothing moves.
      for (uint64_t field : LengthFields(high, frame)) {
        const uint8_t startCode[4] = {0, 0, 0, 1};
        std::copy(startCode, startCode + 4, bytes.begin() + static_cast<long>(field));
      }
    }
    cases.push_back({"Annex B frames", bytes});
  }
  {
    Bytes body = BodyOf(high, frames[1]);
    body.insert(body.end(), 300, 0);
    cases.push_back({"zero padding after the last unit", WithBody(high, frames[1], body)});
  }
  Bytes flv1 = LoadFixture("flv1_mp3.flv");
  for (const FlvTag& tag : TagsOf(flv1)) {
    if (tag.dataSize < 100 || tag.type != kFlvAudioTag) continue;
    // Behind its frame header an MP3 frame may be all zeros: a silent one is.
    Bytes bytes = flv1;
    // Keeps the FLV audio byte and the four bytes of the MP3 frame header.
    Zero(bytes, tag.dataOffset + 5, tag.dataSize - 5);
    cases.push_back({"a zeroed MP3 frame behind its header", bytes});
    break;
  }
  for (const FlvTag& tag : TagsOf(flv1)) {
    if (tag.dataSize < 200 || tag.type != kFlvVideoTag) continue;
    Bytes body = BodyOf(flv1, tag);
    body.insert(body.end(), 300, 0);
    cases.push_back({"zero padding after a Sorenson picture", WithBody(flv1, tag, body)});
    break;
  }
  Bytes aac = LoadFixture("high_rate.flv");
  for (const FlvTag& tag : TagsOf(aac)) {
    if (tag.type != kFlvAudioTag || tag.media.isConfiguration || tag.dataSize < 100) continue;
    // Keeps the format byte and the AAC packet type, so the tag still counts as sound and not as
    // configuration.
    Zero(aac, tag.dataOffset + 2, tag.dataSize - 2);
    cases.push_back({"a zeroed AAC frame", aac});
    break;
  }
  // Some cases are added only if a loop finds a suitable tag. The count fails the test when one
  // was not built.
  ASSERT_EQ(cases.size(), 5u);
  for (const Case& c : cases) {
    CheckResult result = Check(c.bytes);
    EXPECT_EQ(result.exitCode, kExitSound) << c.name << "\n" << Describe(result);
  }
}

// Without a configuration record before them, length-prefixed frames cannot be decoded.
TEST(FrameData, FramesWithoutAConfigurationRecordAreDamage) {
  Bytes original = LoadFixture("high_rate.flv");
  Bytes bytes;
  for (const FlvTag& tag : TagsOf(original)) {
    if (tag.type == kFlvVideoTag && IsConfigurationRecord(tag.media)) {
      bytes = WithBody(original, tag, {0x17, 2, 0, 0, 0});  // an end of sequence in its place
    }
  }
  ASSERT_FALSE(bytes.empty());
  CheckResult result = Check(bytes);
  EXPECT_EQ(result.exitCode, kExitDamagedFrame) << Describe(result);
  // There are more such frames than the limit per kind, so the stored findings stop exactly there.
  EXPECT_EQ(CountOf(result, FindingKind::kNoConfigurationRecord), size_t(kFindingsPerKind))
      << Describe(result);
  // Frames written with start codes carry their parameter sets themselves.
  Bytes annexB = bytes;
  // The frames are located again in the changed file, since the shorter configuration tag has
  // moved them.
  for (const FlvTag& frame : FramesOfAtLeast(bytes, 1)) {
    for (uint64_t field : LengthFields(bytes, frame)) {
      const uint8_t startCode[4] = {0, 0, 0, 1};
      std::copy(startCode, startCode + 4, annexB.begin() + static_cast<long>(field));
    }
  }
  EXPECT_EQ(Check(annexB).exitCode, kExitSound) << Describe(Check(annexB));
}

TEST(FrameData, TheSmallestCodeStillWins) {
  Bytes bytes = LoadFixture("high_rate.flv");
  FlvTag frame = FramesOfAtLeast(bytes, 3000)[1];
  Zero(bytes, PayloadStart(frame) + 100, 1024);
  // Cutting the last 100 bytes adds a second fault to the zeroed frame, and the truncation code
  // must win over the one for frame data.
  bytes.resize(bytes.size() - 100);
  EXPECT_EQ(Check(bytes).exitCode, kExitTruncated);
}

#if !defined(_WIN32)
// The Linux program itself on a damaged copy: its exit status and its report.
TEST(FrameData, TheLinuxProgramSaysDamagedFrameData) {
  Bytes bytes = LoadFixture("high_rate.flv");
  // A frame of 5000 bytes has room for the range, which ends 4796 bytes into the payload.
  FlvTag frame = FramesOfAtLeast(bytes, 5000)[0];
  Zero(bytes, PayloadStart(frame) + 700, 4096);
  std::string path = testing::TempDir() + "tarvic_zeroed_frame.flv";
  std::string report = testing::TempDir() + "tarvic_zeroed_frame.txt";
  ASSERT_TRUE(WriteWholeFile(path, bytes));
  // The single quotes keep paths with spaces whole for the shell, and the output goes to a file
  // because std::system returns only a status.
  int status = std::system(
      ("'" + std::string(TARVIC_PROGRAM) + "' '" + path + "' > '" + report + "'").c_str());
  // WEXITSTATUS has a meaning only if the program ended by itself and not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  // Written as a plain number because scripts that call the program see this value and not the
  // constant.
  EXPECT_EQ(WEXITSTATUS(status), 7);
  Bytes text;
  ASSERT_TRUE(ReadWholeFile(report, &text));
  std::string printed(text.begin(), text.end());
  EXPECT_NE(printed.find("verdict 7: damaged frame data: " + path), std::string::npos) << printed;
  EXPECT_NE(printed.find("4096 zero bytes in a row"), std::string::npos) << printed;
  std::remove(path.c_str());
  std::remove(report.c_str());
}
#endif

}  // namespace
