// Verdicts on synthetic files: every case a real muxer rarely or never writes, in one table.
#include "flv_checker.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "flv_test_writer.h"

namespace {

CheckResult CheckBytes(const Bytes& bytes, int margin = 2) {
  MemorySource memory{bytes.data(), bytes.size()};
  ByteSource source = MakeMemorySource(memory);
  CheckOptions options;
  options.durationMarginSeconds = margin;
  return CheckFlv(source, options);
}

// The base that the table's cases vary. The duration rows measure from its three seconds: with a
// margin of 2, a stated 5 passes and 6 does not.
SyntheticPlan ThreeSeconds() {
  SyntheticPlan plan;
  plan.duration = 3.0;
  plan.audioFrames = 130;
  plan.videoFrames = 75;
  return plan;
}

Bytes Sound() { return BuildSyntheticFlv(ThreeSeconds()); }

// Applies one change to a fresh copy of the base plan, so each case states just its difference
// from a sound file.
Bytes WithPlan(const std::function<void(SyntheticPlan&)>& change) {
  SyntheticPlan plan = ThreeSeconds();
  change(plan);
  return BuildSyntheticFlv(plan);
}

// The size must not exceed the file's, because resize would then add zeros and make a damaged tail
// instead of a cut.
Bytes Cut(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

Bytes Appended(Bytes bytes, const Bytes& tail) {
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

// Header, metadata and configurations, then the frames that each case lays down itself.
Bytes Start(double duration = 0, uint8_t flags = kFlagsAudio | kFlagsVideo) {
  // The default duration of 0 can't promise more than the frames deliver, so cases that use it are
  // not judged incomplete. No configuration tag is written here; Frames adds the one for video.
  Bytes out;
  AppendFlvHeader(out, flags);
  AppendTag(out, 18, 0, MetaDataBody({{"duration", duration}}));
  return out;
}

// The low five bits hold the tag type. Masking them also finds a tag with the encryption bit 0x20
// set, such as 0x29.
bool HoldsVideoTag(const Bytes& file) {
  for (uint64_t tag : TagOffsets(file)) {
    if ((file[tag] & 0x1F) == 9) return true;
  }
  return false;
}

// The frames, after an AVC configuration record when they start the video.
Bytes Frames(Bytes out, const std::vector<std::pair<uint8_t, uint32_t>>& tags) {
  // Each pair is a tag type and a timestamp in milliseconds. Type 8 gets an AAC body and anything
  // else an AVC keyframe. A case may call this repeatedly on one file: the configuration goes in
  // once, at timestamp 0, and not at all if the case already wrote a video tag. Audio gets no
  // configuration tag.
  bool video = false;
  for (const auto& tag : tags) video = video || tag.first == 9;
  if (video && !HoldsVideoTag(out)) AppendTag(out, 9, 0, AvcBody(true, 0));
  for (const auto& tag : tags)
    AppendTag(out, tag.first, tag.second, tag.first == 8 ? AacBody() : AvcBody(true));
  return out;
}

// The frames run from 0 to 3000 ms and match the stated duration, so the script body is the only
// thing that can alter the verdict.
Bytes ScriptTag(const Bytes& body) {
  Bytes out = Start(3.0);
  AppendTag(out, 18, 0, body);
  return Frames(out, {{9, 0}, {8, 0}, {9, 3000}, {8, 3000}});
}

// In AMF0, 2 marks a string and 3 an object. Each level is a key whose value opens another object,
// and none is closed. At 5000 levels the body is still far below kScriptBodyLimit, so the nesting
// is what gets tested and not the size.
Bytes NestedMetaData(int depth) {
  Bytes body;
  body.push_back(2);
  AppendAmfKey(body, "onMetaData");
  body.push_back(3);
  for (int i = 0; i < depth; i++) {
    AppendAmfKey(body, "k");
    body.push_back(3);
  }
  return body;
}

// The top bit marks the extended header, the next three bits hold the frame type (1 for a
// keyframe, 2 for an inter frame) and the low four the packet type. A keyframe with packet type 1
// starts with 0x91. The codec follows as four characters instead of a number.
Bytes ExtendedVideoBody(uint8_t packetType, bool keyframe) {
  return {static_cast<uint8_t>(0x80 | (keyframe ? 0x10 : 0x20) | packetType),
          'h',
          'v',
          'c',
          '1',
          0,
          0,
          0,
          1,
          2};
}

// The file comes from a function, so it is built when its test runs and not while the table is
// initialized. The expected value is the plain exit code, and the margin is in seconds.
struct Case {
  const char* name;
  std::function<Bytes()> build;
  int expected;
  int margin;
};

const Case kCases[] = {
    // Sound, or merely odd: exit 0.
    {"sound", [] { return Sound(); }, 0, 2},
    {"no metadata", [] { return WithPlan([](SyntheticPlan& p) { p.writeMetaData = false; }); }, 0,
     2},
    {"metadata without duration", [] { return WithPlan([](SyntheticPlan& p) { p.duration = 0; }); },
     0, 2},
    {"timestamps start late", [] { return WithPlan([](SyntheticPlan& p) { p.startMs = 5000; }); },
     0, 2},
    {"duration counted from zero",
     [] {
       // Frames that start at 5 s and last 3 s end at 8 s. Here the metadata states that end,
       // while the case before states the length of 3 s; both are accepted.
       return WithPlan([](SyntheticPlan& p) {
         p.startMs = 5000;
         p.duration = 8;
       });
     },
     0, 2},
    {"no final PreviousTagSize",
     [] {
       // Removes the closing PreviousTagSize whole. Losing just part of it is truncation, as a
       // case further down shows.
       Bytes b = Sound();
       return Cut(b, b.size() - 4);
     },
     0, 2},
    {"first PreviousTagSize not zero",
     [] {
       Bytes b = Sound();
       // Byte 12 is the low byte of the PreviousTagSize that follows the nine-byte file header.
       b[12] = 7;
       return b;
     },
     0, 2},
    {"flags deny video", [] { return WithPlan([](SyntheticPlan& p) { p.flags = kFlagsAudio; }); },
     0, 2},
    {"flags announce absent audio",
     [] { return WithPlan([](SyntheticPlan& p) { p.audioFrames = 0; }); }, 0, 2},
    {"audio only",
     [] {
       return WithPlan([](SyntheticPlan& p) {
         p.videoFrames = 0;
         p.flags = kFlagsAudio;
       });
     },
     0, 2},
    {"video only",
     [] {
       return WithPlan([](SyntheticPlan& p) {
         p.audioFrames = 0;
         p.flags = kFlagsVideo;
       });
     },
     0, 2},
    {"stream id not zero",
     [] {
       Bytes b = Start(3.0);
       AppendTag(b, 8, 0, AacBody(), 5);
       AppendTag(b, 8, 3000, AacBody());
       return b;
     },
     0, 2},
    {"zero-length bodies",
     [] {
       // Empty bodies of all three tag types sit between ordinary frames, so the walk has to step
       // over them without reading a first body byte.
       Bytes b = Frames(Start(3.0), {{8, 0}, {9, 0}});
       AppendTag(b, 8, 100, {});
       AppendTag(b, 9, 1, {});
       AppendTag(b, 18, 0, {});
       return Frames(b, {{8, 3000}, {9, 3000}});
     },
     0, 2},
    {"no keyframe",
     [] {
       // Only the configuration tag is built as a keyframe. Both actual frames are inter frames,
       // which is odd but not an error.
       Bytes b = Start(3.0);
       AppendTag(b, 9, 0, AvcBody(true, 0));
       AppendTag(b, 9, 0, AvcBody(false));
       AppendTag(b, 9, 3000, AvcBody(false));
       return b;
     },
     0, 2},
    {"codec change",
     [] {
       // The MP3 tag is the last one, so no later audio tag can confirm the change of format. The
       // verdict must still be sound.
       Bytes b = Frames(Start(3.0), {{8, 0}});
       AppendTag(b, 8, 3000, Mp3Body());
       return b;
     },
     0, 2},
    {"audio and video drift apart",
     [] {
       // Audio stops at 2 s while video runs to 20 s. The duration is met by the longer stream, so
       // the shorter one doesn't make the file incomplete.
       return Frames(Start(20.0), {{9, 0}, {8, 0}, {9, 20000}, {8, 2000}});
     },
     0, 2},
    {"single frame with a long duration",
     [] {
       // A lone frame leaves no interval from which to tell how long it lasts, so 10 stated
       // seconds are not taken for missing media, even though they exceed the margin.
       return Frames(Start(10.0), {{9, 0}});
     },
     0, 2},
    {"single frame with its own duration",
     [] {
       return Frames(Start(0.04), {{9, 0}});
     },
     0, 2},
    {"long header",
     [] {
       Bytes b;
       // With a data offset of 13 the first tag starts at 17 instead of 13, so the walk has to
       // follow the offset in the header.
       AppendFlvHeader(b, kFlagsVideo, 1, 13);
       AppendTag(b, 9, 0, AvcBody(true, 0));
       AppendTag(b, 9, 0, AvcBody(true));
       AppendTag(b, 9, 40, AvcBody(false));
       return b;
     },
     0, 2},
    {"unparsable metadata",
     [] {
       Bytes b;
       AppendFlvHeader(b);
       // The name is a proper string of length 10, but 0x30 is no AMF0 type. The tag itself is
       // whole, so the file stays sound.
       AppendTag(b, 18, 0, {2, 0, 10, 'o', 'n', 'M', 'e', 't', 'a', 'D', 'a', 't', 'a', 0x30});
       return Frames(b, {{8, 0}, {8, 1000}});
     },
     0, 2},
    {"metadata nested past the limit",
     [] {
       Bytes b;
       AppendFlvHeader(b);
       AppendTag(b, 18, 0, NestedMetaData(5000));
       return Frames(b, {{8, 0}, {8, 1000}});
     },
     0, 2},
    {"cue point script tag",
     [] {
       Bytes body;
       body.push_back(2);
       AppendAmfKey(body, "onCuePoint");
       // The AMF0 marker for null, so the event has a name and an empty value.
       body.push_back(5);
       return ScriptTag(body);
     },
     0, 2},
    {"timestamps cross into the extension byte",
     [] {
       // The low 24 bits fall from 0xFFFFF0 to 0x10 here. The time keeps rising only if the
       // extension byte is read as the top eight bits.
       return Frames(Start(3.0),
                     {{9, 0x00FFFF00}, {9, 0x00FFFFF0}, {9, 0x01000010}, {9, 0x00FFFF00 + 3000}});
     },
     0, 2},
    {"extended video header",
     [] {
       Bytes b = Start(3.0);
       // Packet types 0, 1, 1 and 2 are the configuration, two coded frames and the end of the
       // sequence.
       AppendTag(b, 9, 0, ExtendedVideoBody(0, true));
       AppendTag(b, 9, 0, ExtendedVideoBody(1, true));
       AppendTag(b, 9, 3000, ExtendedVideoBody(1, false));
       AppendTag(b, 9, 3000, ExtendedVideoBody(2, false));
       return b;
     },
     0, 2},
    {"configuration at zero before late frames",
     [] {
       Bytes b = Start(3.0);
       // The frames span 7000 to 10000 ms, the three seconds stated. The configuration tags at 0
       // are no frames and must not count as the start of the stream.
       AppendTag(b, 9, 0, AvcBody(true, 0));
       AppendTag(b, 8, 0, AacBody(0));
       return Frames(b, {{9, 7000}, {8, 7000}, {9, 10000}, {8, 10000}});
     },
     0, 2},
    {"configuration repeated mid-stream at zero",
     [] {
       Bytes b = Frames(Start(3.0), {{9, 0}, {9, 1000}});
       // Counted as a frame, this tag would step back from 1000 to 0 and give code 6.
       AppendTag(b, 9, 0, AvcBody(true, 0));
       return Frames(b, {{9, 3000}});
     },
     0, 2},
    {"duration within a wide margin",
     [] { return WithPlan([](SyntheticPlan& p) { p.duration = 12; }); }, 0, 10},
    {"duration just within the margin",
     [] { return WithPlan([](SyntheticPlan& p) { p.duration = 5; }); }, 0, 2},
    {"every PreviousTagSize without the header",
     [] {
       // Some writers store the body size alone. A body of 20 then has 20 after it instead of 31,
       // which is accepted as long as the file keeps to it.
       Bytes b = Sound();
       for (uint64_t tag : TagOffsets(b)) {
         uint64_t end = tag + 11 + ((uint32_t(b[tag + 1]) << 16) | (b[tag + 2] << 8) | b[tag + 3]);
         b[end + 3] = static_cast<uint8_t>(b[end + 3] - 11);  // bodies here are small: no borrow
       }
       return b;
     },
     0, 2},
    {"PreviousTagSize rule broken later",
     [] {
       // Byte tags[i + 1] - 1 is the low byte of the size stored after tag i. Tag 30 keeps the
       // usual size amid others that leave out the header, and that break in the file's own rule
       // is damage.
       Bytes b = Sound();
       std::vector<uint64_t> tags = TagOffsets(b);
       for (size_t i = 0; i + 1 < tags.size(); i++) {
         if (i != 30) b[tags[i + 1] - 1] = static_cast<uint8_t>(b[tags[i + 1] - 1] - 11);
       }
       return b;
     },
     3, 2},
    {"encrypted tag",
     [] {
       // 0x28 is audio type 8 with the encryption bit 0x20 set.
       Bytes b = Frames(Start(3.0), {{8, 0}});
       AppendTag(b, 0x28, 3000, AacBody());
       return b;
     },
     0, 2},

    // 1: not an FLV file.
    {"empty", [] { return Bytes(); }, 1, 2},
    {"shorter than the header", [] { return Cut(Sound(), 5); }, 1, 2},
    {"no signature",
     [] {
       Bytes b = Sound();
       b[0] = 'G';
       return b;
     },
     1, 2},
    {"version 2",
     [] {
       Bytes b = Sound();
       b[3] = 2;
       return b;
     },
     1, 2},
    {"data offset past the end",
     [] {
       Bytes b;
       AppendFlvHeader(b, 5, 1, 9);
       // Byte 8 is the low byte of the data offset, so the first tag would lie at 200, beyond the
       // end of this tiny file.
       b[8] = 200;
       return b;
     },
     1, 2},
    {"data offset inside the header",
     [] {
       Bytes b = Sound();
       // An offset of 4 points into the nine header bytes themselves.
       b[8] = 4;
       return b;
     },
     1, 2},

    // 2: truncated.
    {"header only", [] { return Cut(Sound(), 9); }, 2, 2},
    {"cut in the first PreviousTagSize", [] { return Cut(Sound(), 11); }, 2, 2},
    {"cut in a tag header",
     [] {
       Bytes b = Sound();
       return Cut(b, TagOffsets(b)[3] + 5);
     },
     2, 2},
    {"cut in a tag body",
     [] {
       Bytes b = Sound();
       // Keeps the 11 header bytes and four bytes of the body.
       return Cut(b, TagOffsets(b)[3] + 15);
     },
     2, 2},
    {"cut in a PreviousTagSize",
     [] {
       Bytes b = Sound();
       return Cut(b, TagOffsets(b)[4] - 2);
     },
     2, 2},
    {"cut in the last PreviousTagSize",
     [] {
       Bytes b = Sound();
       // Three of the four closing bytes remain. A file without any of them is sound, but a
       // partial field proves that the writing stopped midway.
       return Cut(b, b.size() - 1);
     },
     2, 2},

    // 3: damaged structure.
    {"PreviousTagSize mismatch",
     [] {
       Bytes b = Sound();
       b[TagOffsets(b)[5] - 1] ^= 1;
       return b;
     },
     3, 2},
    {"unknown tag type",
     [] {
       Bytes b = Sound();
       b[TagOffsets(b)[5]] = 7;
       return b;
     },
     3, 2},
    {"zero-filled tail", [] { return Appended(Sound(), Bytes(4096, 0)); }, 3, 2},
    {"short zero-filled tail", [] { return Appended(Sound(), Bytes(5, 0)); }, 3, 2},
    {"text after the last tag",
     [] {
       // Six bytes can't hold a tag header, and the low five bits of 'j' give 10, which is no tag
       // type. This has to read as damage and not as a truncated tag.
       return Appended(Sound(), {'j', 'u', 'n', 'k', '!', '\n'});
     },
     3, 2},
    {"zeros over the middle",
     [] {
       Bytes b = Sound();
       // The start is not aligned to a tag. With bodies this small, 300 bytes reach across tag
       // boundaries and not just through one payload.
       size_t from = b.size() / 3;
       for (size_t i = from; i < from + 300; i++) b[i] = 0;
       return b;
     },
     3, 2},

    // 4: incomplete.
    {"duration far longer", [] { return WithPlan([](SyntheticPlan& p) { p.duration = 60; }); }, 4,
     2},
    {"duration far shorter, as from one stream or a guess",
     [] {
       // Only a stated duration longer than the media means that something is missing. A shorter
       // one is tolerated, whatever the gap.
       return WithPlan([](SyntheticPlan& p) {
         p.duration = 0.5;
         p.audioFrames = 500;
       });
     },
     0, 2},
    {"duration past the margin", [] { return WithPlan([](SyntheticPlan& p) { p.duration = 6; }); },
     4, 2},
    {"cut at a tag boundary",
     [] {
       // Keeps 40 of more than 205 tags. The structure is intact, so only the metadata reveals the
       // loss.
       Bytes b = Sound();
       return Cut(b, TagOffsets(b)[40]);
     },
     4, 2},

    // 5: no media.
    {"metadata only", [] { return Start(3.0); }, 5, 2},
    {"nothing after the header",
     [] {
       Bytes b;
       AppendFlvHeader(b);
       return b;
     },
     5, 2},

    // 6: timestamps backwards.
    {"audio backwards",
     [] {
       // The last frame is back at 3000, so the duration still matches and the step from 2000 to
       // 1000 is the only fault.
       return Frames(Start(3.0), {{8, 0}, {8, 2000}, {8, 1000}, {8, 3000}});
     },
     6, 2},
    {"video backwards",
     [] {
       return Frames(Start(3.0), {{9, 0}, {9, 2000}, {9, 1000}, {9, 3000}});
     },
     6, 2},
    {"extension byte runs backwards",
     [] {
       // Without the extension byte this would look like a rise from 0 to 0x10.
       return Frames(Start(0), {{9, 0x01000000}, {9, 0x00000010}});
     },
     6, 2},
    {"streams interleave out of step",
     [] {
       // Audio at 0 follows video at 2000, but each stream is compared only with its own earlier
       // timestamps.
       return Frames(Start(3.0), {{9, 2000}, {8, 0}, {9, 3000}, {8, 3000}});
     },
     0, 2},

    // Several at once: the smallest code wins.
    {"backwards and incomplete",
     [] {
       return Frames(Start(60.0), {{8, 0}, {8, 2000}, {8, 1000}, {8, 3000}});
     },
     4, 2},
    {"backwards then truncated",
     [] {
       Bytes b = Frames(Start(3.0), {{8, 0}, {8, 2000}, {8, 1000}, {8, 3000}});
       // Removes the four bytes of the last PreviousTagSize and two bytes of the body before it,
       // so truncation (2) outranks the backwards step (6).
       return Cut(b, b.size() - 6);
     },
     2, 2},
};

class SyntheticCase : public testing::TestWithParam<Case> {};

// The findings are part of the failure message, because an exit code alone doesn't tell which rule
// fired.
TEST_P(SyntheticCase, GivesItsExitCode) {
  const Case& c = GetParam();
  CheckResult result = CheckBytes(c.build(), c.margin);
  std::string findings;
  for (const Finding& f : result.findings)
    findings += std::to_string(f.offset) + " " + f.message + "\n";
  EXPECT_EQ(result.exitCode, c.expected) << c.name << "\n" << findings;
}

// Test names may hold only letters, digits and underscores, so anything else becomes an
// underscore. Two case names that differ only in punctuation would collide. The cast is needed
// because isalnum is undefined for negative char values.
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* p = info.param.name; *p; p++)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, SyntheticCase, testing::ValuesIn(kCases), CaseName);

// Each tag has a stream id of 9 and so raises the same warning. Five are kept and 995 counted; the
// exact count also shows that no other kind overflowed. The timestamps end at 2997 ms, in line
// with the stated three seconds.
TEST(FlvChecker, RepeatedWarningsAreCountedNotKept) {
  Bytes b = Start(3.0);
  for (int i = 0; i < 1000; i++) AppendTag(b, 8, i * 3, AacBody(), 9);
  CheckResult result = CheckBytes(b);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_LT(result.findings.size(), 20u);
  EXPECT_EQ(result.findingsLeftOut, 1000u - kFindingsPerKind);
}

// The frame counts equal those of the plan, so configuration tags are not among them.
TEST(FlvChecker, ReadsTheMetadataItCompares) {
  CheckResult result = CheckBytes(Sound());
  EXPECT_TRUE(result.hasMetaData);
  EXPECT_DOUBLE_EQ(result.meta.duration, 3.0);
  EXPECT_EQ(result.audio.timedTags, 130u);
  EXPECT_EQ(result.video.timedTags, 75u);
  EXPECT_EQ(result.video.keyframes, 4u);
}

// The source announces the full size, but a later query answers 17 bytes. A file that changes
// during the walk gets no verdict, since its missing end could pass for truncation.
TEST(FlvChecker, ShrinkingWhileReadIsUnjudged) {
  Bytes bytes = Sound();
  MemorySource memory{bytes.data(), bytes.size()};
  ByteSource source = MakeMemorySource(memory);
  source.currentSize = [](void*, uint64_t* size) {
    *size = 17;
    return true;
  };
  EXPECT_EQ(CheckFlv(source, CheckOptions()).exitCode, kExitUnjudged);
}

// A negative count means that the read failed, unlike 0, which means the end of the data. A
// failing disk must not make a file look damaged.
TEST(FlvChecker, ReadFailureIsUnjudged) {
  Bytes bytes = Sound();
  MemorySource memory{bytes.data(), bytes.size()};
  ByteSource source = MakeMemorySource(memory);
  source.readAt = [](void*, uint64_t, uint8_t*, size_t) -> int64_t { return -1; };
  EXPECT_EQ(CheckFlv(source, CheckOptions()).exitCode, kExitUnjudged);
}

// The order of the arguments doesn't matter. Zero yields to a positive code, but -1 is not
// positive and so doesn't displace it.
TEST(FlvChecker, CombinesCodesSmallestPositiveFirst) {
  EXPECT_EQ(CombineExitCodes(0, 6), 6);
  EXPECT_EQ(CombineExitCodes(6, 4), 4);
  EXPECT_EQ(CombineExitCodes(2, 3), 2);
  EXPECT_EQ(CombineExitCodes(3, 0), 3);
  EXPECT_EQ(CombineExitCodes(0, -1), 0);
}

}  // namespace

namespace {

// A file of 5 GiB that exists only as a rule: metadata, then video tags of the largest body size.
struct HugeFile {
  // The largest value that the 24-bit size field can hold.
  static constexpr uint32_t kBody = 0xFFFFFF;
  // Each tag takes 16,777,230 bytes with its header and PreviousTagSize, so 320 of them come to
  // 5,368,713,600, just past 5 GiB.
  static constexpr uint64_t kTags = 320;
  Bytes head;
  uint64_t bytesServed = 0;
  uint64_t Size() const { return head.size() + kTags * (11 + kBody + 4); }
};

// Computes each requested byte from its offset, so neither disk nor memory has to hold the file.
// Dividing the offset past the head by the tag length gives the tag, and the remainder gives the
// place within it.
int64_t ReadHugeAt(void* context, uint64_t offset, uint8_t* dst, size_t size) {
  HugeFile* file = static_cast<HugeFile*>(context);
  uint64_t total = file->Size();
  if (offset >= total) return 0;
  // A read across the end is shortened to what exists, and the count returned says so.
  if (size > total - offset) size = static_cast<size_t>(total - offset);
  for (size_t i = 0; i < size; i++) {
    uint64_t at = offset + i;
    if (at < file->head.size()) {
      dst[i] = file->head[at];
      continue;
    }
    uint64_t tag = (at - file->head.size()) / (11 + HugeFile::kBody + 4);
    uint64_t within = (at - file->head.size()) % (11 + HugeFile::kBody + 4);
    // The last timestamp is 319 * 40 = 12760, which fits the lower 24 bits, so the extension byte
    // in the header stays 0.
    uint32_t timestamp = static_cast<uint32_t>(tag * 40);
    uint8_t header[11] = {
        9, 0xFF, 0xFF, 0xFF, uint8_t(timestamp >> 16), uint8_t(timestamp >> 8), uint8_t(timestamp),
        0, 0,    0,    0};
    // The sum is 0x0100000A, one of the sizes that need the fourth byte of the field.
    uint32_t previous = 11 + HugeFile::kBody;
    uint8_t trailer[4] = {uint8_t(previous >> 24), uint8_t(previous >> 16), uint8_t(previous >> 8),
                          uint8_t(previous)};
    // The first body byte makes each 25th tag a keyframe (0x14) and the others inter frames
    // (0x24). The trailer is tested before the last branch, which fills the rest of the body with
    // zeros.
    if (within < 11)
      dst[i] = header[within];
    else if (within == 11)
      dst[i] = tag % 25 == 0 ? 0x14 : 0x24;  // VP6, whose payloads are never read
    else if (within >= 11 + HugeFile::kBody)
      dst[i] = trailer[within - 11 - HugeFile::kBody];
    else
      dst[i] = 0;
  }
  // Counted after the shortening above, so the total is what the checker really received.
  file->bytesServed += size;
  return static_cast<int64_t>(size);
}

TEST(FlvChecker, FilesPast4GiBAreWalkedWithoutReadingPayloads) {
  HugeFile file;
  AppendFlvHeader(file.head, kFlagsVideo);
  AppendTag(file.head, 18, 0, MetaDataBody({{"duration", HugeFile::kTags * 0.040}}));
  ByteSource source;
  source.context = &file;
  source.readAt = ReadHugeAt;
  source.size = file.Size();
  ASSERT_GT(source.size, uint64_t(5) << 30);
  CheckResult result = CheckFlv(source, CheckOptions());
  std::string findings;
  for (const Finding& f : result.findings)
    findings += std::to_string(f.offset) + " " + f.message + "\n";
  EXPECT_EQ(result.exitCode, kExitSound) << findings;
  EXPECT_EQ(result.video.tags, HugeFile::kTags);
  // 64 MiB is little more than one percent of the file, so this fails if the walk reads through
  // the bodies instead of skipping them.
  EXPECT_LT(file.bytesServed, uint64_t(64) << 20);

  source.size -= 3;  // the last PreviousTagSize cut short, past 5 GiB
  EXPECT_EQ(CheckFlv(source, CheckOptions()).exitCode, kExitTruncated);
}

}  // namespace
