// Repair and split of real files on disk: damaged copies of ffmpeg recordings, names, space,
// cancel.
#include "pellam_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "output_names.h"
#include "pellam_test_files.h"

namespace {

// The n-th video tag at or after the middle that is no keyframe, and the next keyframe after it.
size_t MiddleInterFrame(const TagList& list) {
  for (size_t i = list.tags.size() / 2; i < list.tags.size(); i++) {
    const TagRecord& tag = list.tags[i];
    if (tag.type == kVideoTag && tag.frame && !tag.keyframe) return i;
  }
  return 0;
}

size_t NextKeyframe(const TagList& list, size_t from) {
  for (size_t i = from + 1; i < list.tags.size(); i++) {
    if (list.tags[i].type == kVideoTag && list.tags[i].keyframe) return i;
  }
  return list.tags.size();
}

// Damages a copy and says which of the original's tags the repair must leave out.
using Damage = std::function<std::vector<size_t>(Bytes& file, const TagList& original)>;

std::vector<size_t> FromOn(size_t first, size_t count) {
  std::vector<size_t> indexes;
  for (size_t i = first; i < count; i++) indexes.push_back(i);
  return indexes;
}

struct DamageCase {
  const char* name;
  const char* fixture;
  Damage damage;
};

const DamageCase kDamageCases[] = {
    {"cut in a body", "av.flv",
     [](Bytes& file, const TagList& list) {
       size_t cut = list.tags.size() * 2 / 3;
       file.resize(list.tags[cut].offset + 11 + list.tags[cut].dataSize / 2);
       return FromOn(cut, list.tags.size());
     }},
    {"cut in a header", "video.flv",
     [](Bytes& file, const TagList& list) {
       size_t cut = list.tags.size() / 2;
       file.resize(list.tags[cut].offset + 5);
       return FromOn(cut, list.tags.size());
     }},
    {"junk tail", "av.flv",
     [](Bytes& file, const TagList&) {
       for (int i = 0; i < 37; i++) file.push_back(static_cast<uint8_t>(0xF3 ^ i));
       return std::vector<size_t>();
     }},
    {"timestamps that jump back", "av.flv",
     [](Bytes& file, const TagList& list) {
       size_t back = MiddleInterFrame(list);
       uint64_t at = list.tags[back].offset;
       file[at + 4] = file[at + 5] = file[at + 6] = file[at + 7] = 0;
       std::vector<size_t> out;
       for (size_t i = back; i < NextKeyframe(list, back); i++) {
         if (list.tags[i].type == kVideoTag) out.push_back(i);
       }
       return out;
     }},
    {"a zeroed range in a frame in the middle", "av.flv",
     [](Bytes& file, const TagList& list) {
       size_t frame = MiddleInterFrame(list);
       for (size_t i = frame; i < list.tags.size() * 2 / 3; i++) {
         const TagRecord& tag = list.tags[i];
         if (tag.type == kVideoTag && !tag.keyframe && tag.dataSize > list.tags[frame].dataSize)
           frame = i;
       }
       EXPECT_GT(list.tags[frame].dataSize, 200u);
       // Past the 5-byte video head and the first NAL length: inside the unit, no header touched.
       uint64_t at = list.tags[frame].offset + 11 + 5 + 4 + 20;
       std::fill(file.begin() + at, file.begin() + at + 100, 0);
       EXPECT_EQ(CheckBytes(file).exitCode, kExitDamagedFrame);
       std::vector<size_t> out;
       for (size_t i = frame; i < NextKeyframe(list, frame); i++) {
         if (list.tags[i].type == kVideoTag) out.push_back(i);
       }
       return out;
     }},
    {"metadata twice too long", "av.flv",
     [](Bytes& file, const TagList& list) {
       MetaData meta = MetaDataOf(file);
       // The double after the key "duration" in the first script tag.
       const uint8_t key[] = {0, 8, 'd', 'u', 'r', 'a', 't', 'i', 'o', 'n', 0};
       auto at = std::search(file.begin() + list.tags[0].offset, file.end(), key, key + sizeof key);
       double twice = meta.duration * 2;
       uint64_t bits;
       std::memcpy(&bits, &twice, 8);
       for (int i = 0; i < 8; i++) at[sizeof key + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
       EXPECT_EQ(CheckBytes(file).exitCode, kExitDurationMismatch);
       return std::vector<size_t>();
     }},
};

class Repair : public testing::TestWithParam<DamageCase> {};

TEST_P(Repair, KeepsExactlyTheSoundFrames) {
  const DamageCase& c = GetParam();
  Bytes original = LoadPellamFixture(c.fixture);
  ASSERT_EQ(CheckBytes(original).exitCode, kExitSound);
  TagList list = ListTagsOf(original);
  Bytes damaged = original;
  std::vector<size_t> leftOut = c.damage(damaged, list);
  ASSERT_NE(CheckBytes(damaged).exitCode, kExitSound) << c.name;

  std::vector<Frame> expected;
  for (size_t i = 0; i < list.tags.size(); i++) {
    const TagRecord& tag = list.tags[i];
    if (!tag.frame || std::find(leftOut.begin(), leftOut.end(), i) != leftOut.end()) continue;
    Frame frame{tag.type, tag.timestamp, tag.keyframe, {}, tag.compositionTime};
    frame.body.assign(original.begin() + tag.offset + 11,
                      original.begin() + tag.offset + 11 + tag.dataSize);
    expected.push_back(frame);
  }

  ScratchFolder folder(std::string("repair-") + std::to_string(&c - kDamageCases));
  std::string input = folder / "damaged.flv";
  ASSERT_TRUE(WriteWholeFile(input, damaged));
  JobResult result = RepairFile(input, folder / "repaired.flv", PlatformFiles(), JobControl());
  ASSERT_EQ(result.outcome, Outcome::kRepaired) << EnglishReport(result);
  ASSERT_EQ(result.outputs.size(), 1u);
  EXPECT_EQ(result.outputs[0], folder / "repaired.flv");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"damaged.flv", "repaired.flv"}));

  Bytes after;
  ASSERT_TRUE(ReadWholeFile(input, &after));
  EXPECT_EQ(after, damaged) << "the input is never changed";
  Bytes repaired;
  ASSERT_TRUE(ReadWholeFile(result.outputs[0], &repaired));
  CheckResult verdict = CheckBytes(repaired);
  EXPECT_EQ(verdict.exitCode, kExitSound) << Findings(verdict);

  std::vector<Frame> frames = FramesOf(repaired);
  ASSERT_EQ(frames.size(), expected.size()) << c.name;
  for (size_t i = 0; i < frames.size(); i++) {
    EXPECT_EQ(frames[i].type, expected[i].type) << i;
    EXPECT_EQ(frames[i].timestamp, expected[i].timestamp) << i;
    EXPECT_TRUE(frames[i].body == expected[i].body) << c.name << ": frame " << i;
  }
  EXPECT_EQ(result.framesKept, expected.size());

  // The duration reaches the last whole frame shown, within one frame interval.
  int64_t first = INT64_MAX, last = 0;
  for (const Frame& f : expected) {
    first = std::min<int64_t>(first, f.timestamp);
    last = std::max<int64_t>(last, int64_t(f.timestamp) + f.compositionTime);
  }
  MetaData meta = MetaDataOf(repaired);
  EXPECT_GE(meta.duration * 1000, last - first) << c.name;
  EXPECT_LE(meta.duration * 1000, last - first + 67) << c.name << ": one video frame at 15 fps";
  EXPECT_EQ(meta.fileSize, double(repaired.size()));
  EXPECT_EQ(KeyframeIndexProblems(repaired), "") << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, Repair, testing::ValuesIn(kDamageCases));

// ---- damage to the framing and the times, on one longer recording ----

// What a damaged copy is, seen from the original: which tags the damage touched (header, body or
// the PreviousTagSize after it), where it begins (the video goes on at the next keyframe after
// it), and how the input's frames are to be counted.
struct Damaged {
  Bytes file;
  std::vector<size_t> touched;
  uint64_t from = UINT64_MAX;  // UINT64_MAX: nothing lost, the video goes on
  size_t framesInInput = 0;    // what kept + left out must come to
  bool timesKept = true;       // the output's times are the original's
  bool timesPlusWrap = false;  // ... plus the wrap base
  uint32_t wrapBase = 0;
  size_t copies = 1;       // the original glued this many times
  bool videoGone = false;  // no picture can be decoded: its configuration record is lost
};

size_t FrameCount(const TagList& list) {
  size_t frames = 0;
  for (const TagRecord& tag : list.tags) frames += tag.frame && tag.dataSize > 0 ? 1 : 0;
  return frames;
}

uint64_t TagEnd(const TagRecord& tag) { return tag.offset + 11 + tag.dataSize + 4; }

// The tags a range of the original meets, and the frames whose header stays outside it.
void NoteRange(Damaged& d, const TagList& list, uint64_t begin, uint64_t end) {
  d.from = begin;
  d.framesInInput = 0;
  for (size_t i = 0; i < list.tags.size(); i++) {
    const TagRecord& tag = list.tags[i];
    if (tag.offset < end && begin < TagEnd(tag)) d.touched.push_back(i);
    bool headerGone = tag.offset < end && begin < tag.offset + 11;
    if (tag.frame && tag.dataSize > 0 && !headerGone) d.framesInInput++;
  }
}

// The tag nearest to a share of the file, of a kind.
size_t TagNear(const TagList& list, double share, bool videoInterFrame) {
  size_t best = 0;
  uint64_t target = uint64_t(double(TagEnd(list.tags.back())) * share);
  for (size_t i = 0; i < list.tags.size(); i++) {
    const TagRecord& tag = list.tags[i];
    if (videoInterFrame && !(tag.type == kVideoTag && tag.frame && !tag.keyframe)) continue;
    if (!videoInterFrame && !tag.frame) continue;
    uint64_t distance = tag.offset > target ? tag.offset - target : target - tag.offset;
    uint64_t bestDistance = list.tags[best].offset > target ? list.tags[best].offset - target
                                                            : target - list.tags[best].offset;
    if (distance < bestDistance) best = i;
  }
  return best;
}

void SetTimestamp(Bytes& file, const TagRecord& tag, uint32_t time) {
  file[tag.offset + 4] = uint8_t(time >> 16);
  file[tag.offset + 5] = uint8_t(time >> 8);
  file[tag.offset + 6] = uint8_t(time);
  file[tag.offset + 7] = uint8_t(time >> 24);
}

Damaged DeleteRange(const Bytes& original, const TagList& list, uint64_t size) {
  Damaged d;
  uint64_t at = list.tags[TagNear(list, 0.4, true)].offset + 30;
  NoteRange(d, list, at, at + size);
  d.file = original;
  d.file.erase(d.file.begin() + at, d.file.begin() + at + size);
  return d;
}

Damaged FillAcrossHeader(const Bytes& original, const TagList& list, bool zero) {
  Damaged d;
  uint64_t header = list.tags[TagNear(list, 0.5, false)].offset;
  NoteRange(d, list, header - 40, header + 60);
  d.file = original;
  for (uint64_t i = header - 40; i < header + 60; i++) d.file[i] = zero ? 0 : uint8_t(i * 151 + 7);
  return d;
}

Damaged FlipPreviousTagSizeBit(const Bytes& original, const TagList& list) {
  Damaged d;
  d.framesInInput = FrameCount(list);
  d.file = original;
  d.file[TagEnd(list.tags[TagNear(list, 0.5, false)]) - 2] ^= 0x20;
  return d;
}

// A copy in which one tag is to be damaged: that tag goes, and the video waits from it on. The tag
// is still read, and counted as left out.
Damaged DamagingOneTag(const Bytes& original, const TagList& list, size_t index) {
  Damaged d;
  d.touched = {index};
  d.from = list.tags[index].offset;
  d.framesInInput = FrameCount(list);
  d.file = original;
  return d;
}

Damaged FlipDataSizeBit(const Bytes& original, const TagList& list) {
  size_t index = TagNear(list, 0.5, false);
  Damaged d = DamagingOneTag(original, list, index);
  d.file[list.tags[index].offset + 2] ^= 0x04;
  return d;
}

Damaged JumpOneTimestamp(const Bytes& original, const TagList& list) {
  size_t index = TagNear(list, 0.5, true);
  Damaged d = DamagingOneTag(original, list, index);
  SetTimestamp(d.file, list.tags[index], list.tags[index].timestamp + (1u << 23));
  return d;
}

// From a tag in the middle on, the times start again at 0, as after a reconnect.
Damaged RestartTimes(const Bytes& original, const TagList& list) {
  Damaged d;
  d.framesInInput = FrameCount(list);
  d.timesKept = false;
  d.file = original;
  size_t from = TagNear(list, 0.5, false);
  uint32_t earliest = UINT32_MAX;
  for (size_t i = from; i < list.tags.size(); i++)
    earliest = std::min(earliest, list.tags[i].timestamp);
  for (size_t i = from; i < list.tags.size(); i++)
    SetTimestamp(d.file, list.tags[i], list.tags[i].timestamp - earliest);
  return d;
}

// A writer that keeps 24 bits of time: the recording began just before the wrap.
Damaged WrapTimes(const Bytes& original, const TagList& list) {
  Damaged d;
  d.framesInInput = FrameCount(list);
  d.timesKept = false;
  d.timesPlusWrap = true;
  d.wrapBase = (1u << 24) - list.tags[TagNear(list, 0.5, false)].timestamp;
  d.file = original;
  for (const TagRecord& tag : list.tags)
    SetTimestamp(d.file, tag, (tag.timestamp + d.wrapBase) & 0xFFFFFF);
  return d;
}

Damaged GlueTwice(const Bytes& original, const TagList& list) {
  Damaged d;
  d.framesInInput = 2 * FrameCount(list);
  d.timesKept = false;
  d.copies = 2;
  d.file = original;
  d.file.insert(d.file.end(), original.begin(), original.end());
  return d;
}

// A video frame whose type byte turned to audio: it goes, and the pictures after it wait for the
// next keyframe.
Damaged TypeVideoAsAudio(const Bytes& original, const TagList& list) {
  size_t index = TagNear(list, 0.5, true);
  Damaged d = DamagingOneTag(original, list, index);
  d.file[list.tags[index].offset] = kAudioTag;
  return d;
}

// One MP3 tag whose frame header broke, among tags that each begin with one: that frame goes.
Damaged BreakMp3FrameHeader(const Bytes& original, const TagList& list) {
  Damaged d;
  size_t index = TagNear(list, 0.5, false);
  while (list.tags[index].type != kAudioTag) index++;
  d.touched = {index};
  d.framesInInput = FrameCount(list);
  d.file = original;
  d.file[list.tags[index].offset + 11 + 1] = 0;  // the frame sync's first byte
  return d;
}

// The video's only configuration record with a broken size: the tag is not copied, so no picture
// can go out (each would lack the record it is decoded with); the audio stays whole.
Damaged BreakConfigurationRecord(const Bytes& original, const TagList& list) {
  Damaged d;
  size_t index = 0;
  while (!(list.tags[index].type == kVideoTag && list.tags[index].configuration)) index++;
  d.touched = {index};
  d.videoGone = true;
  d.framesInInput = FrameCount(list);
  d.file = original;
  d.file[list.tags[index].offset + 2] ^= 0x04;
  return d;
}

struct ResyncCase {
  const char* name;
  std::function<Damaged(const Bytes&, const TagList&)> damage;
  const char* fixture = "av-long.flv";
};

const ResyncCase kResyncCases[] = {
    {"4 KiB deleted", [](const Bytes& o, const TagList& l) { return DeleteRange(o, l, 4096); }},
    {"64 KiB deleted", [](const Bytes& o, const TagList& l) { return DeleteRange(o, l, 65536); }},
    {"a zeroed range across a header",
     [](const Bytes& o, const TagList& l) { return FillAcrossHeader(o, l, true); }},
    {"an overwritten range across a header",
     [](const Bytes& o, const TagList& l) { return FillAcrossHeader(o, l, false); }},
    {"one PreviousTagSize bit", FlipPreviousTagSizeBit},
    {"one dataSize bit", FlipDataSizeBit},
    {"one timestamp 2^23 ms ahead", JumpOneTimestamp},
    {"times that start again at 0", RestartTimes},
    {"times that wrap at 2^24 ms", WrapTimes},
    {"two recordings glued together", GlueTwice},
    {"a video tag typed audio", TypeVideoAsAudio},
    {"one MP3 frame header broken", BreakMp3FrameHeader, "av-mp3.flv"},
    {"the configuration record's tag broken", BreakConfigurationRecord},
};

// The frames the output must hold: every frame the damage did not touch, and in the video from
// the next keyframe after the damage on; of every copy when glued.
std::vector<Frame> RecoverableFrames(const Bytes& original, const TagList& list, const Damaged& d) {
  std::vector<Frame> frames;
  for (size_t copy = 0; copy < d.copies; copy++) {
    bool waiting = false;
    bool passed = false;
    for (size_t i = 0; i < list.tags.size(); i++) {
      const TagRecord& tag = list.tags[i];
      if (!tag.frame || tag.dataSize == 0) continue;
      bool isVideo = tag.type == kVideoTag;
      if (isVideo && d.videoGone) continue;
      bool touched = std::find(d.touched.begin(), d.touched.end(), i) != d.touched.end();
      if (!passed && tag.offset >= d.from) {
        passed = true;
        waiting = true;
      }
      if (touched) {
        if (isVideo) waiting = true;
        continue;
      }
      if (isVideo && waiting) {
        if (!tag.keyframe) continue;
        waiting = false;
      }
      Frame frame{tag.type, tag.timestamp, tag.keyframe, {}, tag.compositionTime};
      frame.body.assign(original.begin() + tag.offset + 11,
                        original.begin() + tag.offset + 11 + tag.dataSize);
      frames.push_back(frame);
    }
  }
  return frames;
}

class Resync : public testing::TestWithParam<ResyncCase> {};

TEST_P(Resync, KeepsEveryFrameThatSurvivedAndCountsTheRest) {
  const ResyncCase& c = GetParam();
  Bytes original = LoadPellamFixture(c.fixture);
  ASSERT_EQ(CheckBytes(original).exitCode, kExitSound);
  TagList list = ListTagsOf(original);
  Damaged damaged = c.damage(original, list);
  ASSERT_NE(CheckBytes(damaged.file).exitCode, kExitSound) << c.name;
  std::vector<Frame> expected = RecoverableFrames(original, list, damaged);

  ScratchFolder folder(std::string("resync-") + std::to_string(&c - kResyncCases));
  std::string input = folder / "damaged.flv";
  ASSERT_TRUE(WriteWholeFile(input, damaged.file));
  JobResult result = RepairFile(input, folder / "repaired.flv", PlatformFiles(), JobControl());
  ASSERT_EQ(result.outcome, Outcome::kRepaired) << EnglishReport(result);
  Bytes repaired;
  ASSERT_TRUE(ReadWholeFile(result.outputs[0], &repaired));
  CheckResult verdict = CheckBytes(repaired);
  EXPECT_EQ(verdict.exitCode, kExitSound) << c.name << "\n" << Findings(verdict);

  std::vector<Frame> frames = FramesOf(repaired);
  ASSERT_EQ(frames.size(), expected.size()) << c.name;
  uint32_t last[2] = {0, 0};
  for (size_t i = 0; i < frames.size(); i++) {
    EXPECT_EQ(frames[i].type, expected[i].type) << c.name << ": frame " << i;
    EXPECT_TRUE(frames[i].body == expected[i].body) << c.name << ": frame " << i;
    if (damaged.timesKept) {
      EXPECT_EQ(frames[i].timestamp, expected[i].timestamp) << c.name << ": frame " << i;
    }
    if (damaged.timesPlusWrap) {
      EXPECT_EQ(frames[i].timestamp, expected[i].timestamp + damaged.wrapBase) << i;
    }
    uint32_t& previous = last[frames[i].type == kVideoTag];
    EXPECT_GE(frames[i].timestamp, previous) << c.name << ": frame " << i << " runs back";
    previous = frames[i].timestamp;
  }
  // The times go on forward without a gap where they restarted: about as long as the frames.
  double length = (list.tags.back().timestamp - list.tags.front().timestamp) / 1000.0;
  MetaData meta = MetaDataOf(repaired);
  EXPECT_LE(meta.duration, damaged.copies * (length + 1)) << c.name;
  EXPECT_GE(meta.duration, damaged.copies * length * 0.5) << c.name;
  EXPECT_EQ(KeyframeIndexProblems(repaired), "") << c.name;

  EXPECT_EQ(result.framesKept, expected.size()) << c.name;
  EXPECT_EQ(result.framesKept + result.framesLeftOut, damaged.framesInInput)
      << c.name << ": " << EnglishReport(result);
  if (damaged.touched.empty()) {
    EXPECT_EQ(result.bytesUnreadable, 0u) << c.name;
  } else {
    uint32_t largest = 0;
    for (size_t i : damaged.touched) largest = std::max(largest, list.tags[i].dataSize);
    EXPECT_LE(result.bytesUnreadable, 2 * (largest + 15) + 100) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Resync, testing::ValuesIn(kResyncCases));

TEST(Report, TheCountsAddUpInBothLanguages) {
  JobResult result;
  result.outcome = Outcome::kRepaired;
  result.outputs = {"out.flv"};
  result.framesKept = 1200;
  result.framesLeftOut = 34;
  result.bytesUnreadable = 5678;
  EXPECT_EQ(EnglishReport(result),
            "repaired\n  out.flv\n  1200 frames kept, 34 left out, 5678 bytes unreadable\n");
  EXPECT_EQ(JapaneseCounts(result), "（1200フレーム保存、34フレーム除外、5678バイト読めず）");
  result.outputs.clear();
  EXPECT_EQ(JapaneseCounts(result), "") << "nothing written, nothing to count";
}

// Ten seconds of AAC and H.264 in which one inter frame mid-stream has its type byte flipped to
// audio: its body reads as MP3 inside the AAC.
Bytes WithVideoTagTypedAudio() {
  SyntheticPlan plan;
  plan.audioFrames = 430;
  plan.videoFrames = 250;
  Bytes file = BuildSyntheticFlv(plan);
  std::vector<uint64_t> offsets = TagOffsets(file);
  for (size_t i = offsets.size() / 2; i < offsets.size(); i++) {
    if (file[offsets[i]] == kVideoTag && file[offsets[i] + 11] == 0x27) {
      file[offsets[i]] = kAudioTag;
      break;
    }
  }
  return file;
}

// Ten seconds of MP3 and H.264 whose muxer aligns frames with tags, with three MP3 tags whose data
// does not begin with a frame header, the last of them near the end.
Bytes WithUnalignedMp3Tags() {
  Bytes file;
  AppendFlvHeader(file);
  AppendTag(file, kVideoTag, 0, AvcBody(true, 0, 40));
  Bytes unaligned = Mp3Body();
  unaligned[1] = 0;
  int a = 0;
  int v = 0;
  const int audioFrames = 384;
  const int videoFrames = 250;
  while (a < audioFrames || v < videoFrames) {
    uint32_t audioTime = uint32_t(a * 26);
    uint32_t videoTime = uint32_t(v * 40);
    if (a < audioFrames && (v >= videoFrames || audioTime <= videoTime)) {
      bool broken = a == 100 || a == 250 || a == audioFrames - 3;
      AppendTag(file, kAudioTag, audioTime, broken ? unaligned : Mp3Body());
      a++;
    } else {
      AppendTag(file, kVideoTag, videoTime, AvcBody(v % 25 == 0));
      v++;
    }
  }
  return file;
}

// The audio frames the checker calls faulty against the stream around them: another format than
// the file's first audio frame (a video tag typed audio), or MP3 without a frame header.
bool IsAudioTheRulesLeaveOut(const Frame& frame, const Frame& firstAudio) {
  if (frame.type != kAudioTag) return false;
  if ((frame.body[0] >> 4) != (firstAudio.body[0] >> 4)) return true;
  return (frame.body[0] >> 4) == 2 && frame.body[1] != 0xFF;
}

struct SplitCase {
  const char* fixture;  // in pellam/testdata, or the name of the synthetic file
  SplitLimit limit;
  Bytes (*synthetic)() = nullptr;
  size_t leftOut = 0;  // audio frames the audio rules leave out
};

const SplitCase kSplitCases[] = {
    {"av.flv", {SplitUnit::kBytes, 15000}},
    {"av.flv", {SplitUnit::kMilliseconds, 2000}},
    {"video.flv", {SplitUnit::kBytes, 8000}},
    {"video.flv", {SplitUnit::kMilliseconds, 1000}},
    {"audio.flv", {SplitUnit::kBytes, 6000}},
    {"audio.flv", {SplitUnit::kMilliseconds, 1500}},
    {"typed-audio.flv", {SplitUnit::kMilliseconds, 3000}, WithVideoTagTypedAudio, 1},
    {"typed-audio.flv", {SplitUnit::kBytes, 12000}, WithVideoTagTypedAudio, 1},
    {"unaligned-mp3.flv", {SplitUnit::kMilliseconds, 3000}, WithUnalignedMp3Tags, 3},
    {"unaligned-mp3.flv", {SplitUnit::kBytes, 12000}, WithUnalignedMp3Tags, 3},
};

class Split : public testing::TestWithParam<SplitCase> {};

TEST_P(Split, PartsAreCompleteFilesThatTogetherHoldEveryFrame) {
  const SplitCase& c = GetParam();
  Bytes original = c.synthetic != nullptr ? c.synthetic() : LoadPellamFixture(c.fixture);
  ScratchFolder folder(std::string("split-") + std::to_string(&c - kSplitCases));
  std::string input = folder / c.fixture;
  ASSERT_TRUE(WriteWholeFile(input, original));
  std::string parts = folder / "parts";
  ASSERT_TRUE(MakeDirectory(parts));
  JobResult result = SplitFile(input, c.limit, parts, PlatformFiles(), JobControl());
  ASSERT_EQ(result.outcome, Outcome::kSplit) << EnglishReport(result);
  ASSERT_GT(result.outputs.size(), 2u) << c.fixture;

  std::vector<Frame> all;
  const Frame* firstAudio = nullptr;
  size_t leftOut = 0;
  for (const Frame& f : FramesOf(original)) {
    if (firstAudio == nullptr && f.type == kAudioTag) firstAudio = &f;
    if (firstAudio != nullptr && IsAudioTheRulesLeaveOut(f, *firstAudio)) {
      leftOut++;
    } else {
      all.push_back(f);
    }
  }
  EXPECT_EQ(leftOut, c.leftOut) << "the audio the checker calls faulty";
  EXPECT_EQ(result.framesLeftOut, c.leftOut);
  bool video = std::string(c.fixture) != "audio.flv";
  size_t next = 0;
  for (size_t p = 0; p < result.outputs.size(); p++) {
    EXPECT_EQ(NameOf(result.outputs[p]), PartName(input, int(p + 1)));
    Bytes part;
    ASSERT_TRUE(ReadWholeFile(result.outputs[p], &part));
    CheckResult verdict = CheckBytes(part);
    EXPECT_EQ(verdict.exitCode, kExitSound) << "part " << p << "\n" << Findings(verdict);
    if (c.limit.unit == SplitUnit::kBytes) {
      EXPECT_LE(part.size(), c.limit.amount) << "part " << p;
    }
    EXPECT_EQ(KeyframeIndexProblems(part), "") << "part " << p;
    std::vector<Frame> frames = FramesOf(part);
    ASSERT_FALSE(frames.empty());
    // The synthetic files put audio first where both streams hold a frame at the same time.
    if (c.synthetic == nullptr) EXPECT_EQ(frames[0].type, video ? kVideoTag : kAudioTag);
    auto lead = std::find_if(frames.begin(), frames.end(), [&](const Frame& f) {
      return f.type == (video ? kVideoTag : kAudioTag);
    });
    ASSERT_NE(lead, frames.end());
    EXPECT_TRUE(lead->keyframe);
    uint32_t first = UINT32_MAX;
    for (const Frame& f : frames) first = std::min(first, f.timestamp);
    EXPECT_EQ(first, 0u) << "timestamps from 0";
    // Configurations first, so that each part decodes on its own.
    std::vector<Frame> tags = MediaTagsOf(part);
    EXPECT_NE(tags[0].body[video ? 1 : 1], 1) << "a configuration comes first";
    for (const Frame& f : frames) {
      ASSERT_LT(next, all.size());
      EXPECT_EQ(f.type, all[next].type);
      EXPECT_TRUE(f.body == all[next].body) << "frame " << next;
      next++;
    }
  }
  EXPECT_EQ(next, all.size()) << "the parts' frames are exactly the input's, but the faulty audio";
}

INSTANTIATE_TEST_SUITE_P(Table, Split, testing::ValuesIn(kSplitCases));

TEST(Names, AnExistingOutputIsNeverOverwritten) {
  Bytes original = CutFixture("av.flv");
  ScratchFolder folder("names");
  std::string input = folder / "in.flv";
  ASSERT_TRUE(WriteWholeFile(input, original));
  ASSERT_TRUE(WriteWholeFile(folder / "out.flv", Bytes{'m', 'i', 'n', 'e'}));
  JobResult first = RepairFile(input, folder / "out.flv", PlatformFiles(), JobControl());
  ASSERT_EQ(first.outcome, Outcome::kRepaired);
  EXPECT_EQ(first.outputs[0], folder / "out (2).flv");
  // The input named as its own output gets a new name too: the original is never opened for
  // writing.
  JobResult self = RepairFile(input, input, PlatformFiles(), JobControl());
  ASSERT_EQ(self.outcome, Outcome::kRepaired);
  EXPECT_EQ(self.outputs[0], folder / "in (2).flv");
  Bytes mine, in;
  ASSERT_TRUE(ReadWholeFile(folder / "out.flv", &mine));
  ASSERT_TRUE(ReadWholeFile(input, &in));
  EXPECT_EQ(mine, (Bytes{'m', 'i', 'n', 'e'}));
  EXPECT_EQ(in, original);

  ASSERT_TRUE(WriteWholeFile(folder / "in_002.flv", Bytes{'x'}));
  JobResult split = SplitFile(input, {SplitUnit::kMilliseconds, 2000}, folder.path(),
                              PlatformFiles(), JobControl());
  ASSERT_EQ(split.outcome, Outcome::kSplit);
  EXPECT_EQ(NameOf(split.outputs[0]), "in_001.flv");
  EXPECT_EQ(NameOf(split.outputs[1]), "in_002 (2).flv");
  EXPECT_EQ(folder.Names(),
            (std::vector<std::string>{"in (2).flv", "in.flv", "in_001.flv", "in_002 (2).flv",
                                      "in_002.flv", "in_003.flv", "out (2).flv", "out.flv"}));
}

struct NothingCase {
  const char* name;
  Bytes bytes;
  Outcome outcome;
};

TEST(Repair, NothingToSaveLeavesTheInputAlone) {
  Bytes header;
  AppendFlvHeader(header);
  Bytes scriptOnly = header;
  AppendTag(scriptOnly, 18, 0, MetaDataBody({{"duration", 3}}));
  Bytes cutFirst = LoadPellamFixture("av.flv");
  cutFirst.resize(ListTagsOf(cutFirst).tags[1].offset + 20);
  const NothingCase cases[] = {
      {"not an FLV file", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '},
       Outcome::kNotFlv},
      {"empty", Bytes{}, Outcome::kNotFlv},
      {"header only", header, Outcome::kNothingToSave},
      {"script tag only", scriptOnly, Outcome::kNothingToSave},
      {"cut inside the first media tag", cutFirst, Outcome::kNothingToSave},
  };
  ScratchFolder folder("nothing");
  for (const NothingCase& c : cases) {
    std::string input = folder / "in.flv";
    ASSERT_TRUE(WriteWholeFile(input, c.bytes));
    JobResult result = RepairFile(input, folder / "out.flv", PlatformFiles(), JobControl());
    EXPECT_EQ(result.outcome, c.outcome) << c.name;
    EXPECT_EQ(ExitCodeOf(result.outcome), kPellamNothingToSave) << c.name;
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"in.flv"}) << c.name;
    Bytes after;
    ASSERT_TRUE(ReadWholeFile(input, &after));
    EXPECT_EQ(after, c.bytes) << c.name;
  }
}

// A sound file gets no copy: repair says so with its own exit code. Wrong metadata is no sound
// file: that one gets a copy with a fresh onMetaData.
TEST(Repair, ASoundFileNeedsNoRepair) {
  ScratchFolder folder("sound");
  for (const char* name : {"av.flv", "video.flv", "audio.flv"}) {
    std::string input = folder / name;
    Bytes original = LoadPellamFixture(name);
    ASSERT_TRUE(WriteWholeFile(input, original));
    JobResult result = RepairFile(input, folder / "out.flv", PlatformFiles(), JobControl());
    EXPECT_EQ(result.outcome, Outcome::kNothingToRepair) << name << ": " << EnglishReport(result);
    EXPECT_EQ(ExitCodeOf(result.outcome), kPellamNothingToRepair);
    EXPECT_TRUE(result.outputs.empty()) << name;
    EXPECT_EQ(JapaneseText(result.outcome), std::string("修復の必要はありません"));
    Bytes after;
    ASSERT_TRUE(ReadWholeFile(input, &after));
    EXPECT_EQ(after, original) << name;
  }
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"audio.flv", "av.flv", "video.flv"}));

  SyntheticPlan wrongDuration;
  wrongDuration.videoFrames = 100;
  wrongDuration.audioFrames = 170;
  wrongDuration.duration = 60;  // the frames last 4 s
  Bytes wrong = BuildSyntheticFlv(wrongDuration);
  ASSERT_EQ(CheckBytes(wrong).exitCode, kExitDurationMismatch);
  ASSERT_TRUE(WriteWholeFile(folder / "wrong.flv", wrong));
  JobResult repaired =
      RepairFile(folder / "wrong.flv", folder / "fixed.flv", PlatformFiles(), JobControl());
  ASSERT_EQ(repaired.outcome, Outcome::kRepaired) << EnglishReport(repaired);
  Bytes fixed;
  ASSERT_TRUE(ReadWholeFile(folder / "fixed.flv", &fixed));
  EXPECT_EQ(CheckBytes(fixed).exitCode, kExitSound) << Findings(CheckBytes(fixed));
}

TEST(Repair, CancelKeepsNoOutput) {
  ScratchFolder folder("cancel");
  std::string input = folder / "in.flv";
  ASSERT_TRUE(WriteWholeFile(input, CutFixture("av.flv")));
  std::atomic<bool> cancel{true};
  JobControl control;
  control.cancel = &cancel;
  JobResult repair = RepairFile(input, folder / "out.flv", PlatformFiles(), control);
  EXPECT_EQ(repair.outcome, Outcome::kCancelled);
  JobResult split =
      SplitFile(input, {SplitUnit::kMilliseconds, 1000}, folder.path(), PlatformFiles(), control);
  EXPECT_EQ(split.outcome, Outcome::kCancelled);
  EXPECT_EQ(ExitCodeOf(split.outcome), kPellamCancelled);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"in.flv"});
}

TEST(Repair, AnOutputFolderThatTakesNoFileIsAClearError) {
  ScratchFolder folder("no-folder");
  std::string input = folder / "in.flv";
  ASSERT_TRUE(WriteWholeFile(input, CutFixture("av.flv")));
  JobResult missing = SplitFile(input, {SplitUnit::kMilliseconds, 1000}, folder / "missing",
                                PlatformFiles(), JobControl());
  EXPECT_EQ(missing.outcome, Outcome::kNoOutputFolder);
  JobResult into =
      RepairFile(input, JoinPath(folder / "missing", "out.flv"), PlatformFiles(), JobControl());
  EXPECT_EQ(into.outcome, Outcome::kCannotCreate) << EnglishReport(into);
  EXPECT_EQ(ExitCodeOf(into.outcome), kPellamFailed);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"in.flv"});
}

// An output whose own name fits but whose temporary name is too long for the file system: the
// job says the name is too long, on either system, and leaves nothing behind.
TEST(PellamRun, AnOutputNameTooLongForItsTemporaryNameIsSaidSo) {
  ScratchFolder folder("too-long");
  Bytes whole = LoadPellamFixture("av.flv");
  std::string input = folder / "cut.flv";
  ASSERT_TRUE(WriteWholeFile(input, Bytes(whole.begin(), whole.begin() + whole.size() / 2)));
  std::string name = std::string(250, 'n') + ".flv";  // 254 characters; with ".pellam-tmp" 265
  JobResult result = RepairFile(input, folder / name, PlatformFiles(), JobControl());
  EXPECT_EQ(ExitCodeOf(result.outcome), kPellamFailed);
  EXPECT_NE(result.detail.find("the name is too long"), std::string::npos) << EnglishReport(result);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"cut.flv"});
}

// ---- bytes read ----

// The platform's files, with what is read of each path counted.
class CountingFiles : public FileSystem {
 public:
  std::unique_ptr<OpenedFile> Open(const std::string& path, const OpenRules& rules,
                                   OpenError* error) override {
    std::unique_ptr<OpenedFile> file = platform_.Open(path, rules, error);
    if (file == nullptr) return nullptr;
    return std::make_unique<CountedFile>(std::move(file), &bytesRead[path]);
  }
  bool IsFolder(const std::string& path) override { return platform_.IsFolder(path); }
  bool ListFolder(const std::string& folder, std::vector<ListedEntry>* entries,
                  std::string* message) override {
    return platform_.ListFolder(folder, entries, message);
  }
  char Separator() const override { return platform_.Separator(); }
  bool Exists(const std::string& path) override { return platform_.Exists(path); }
  bool FreeSpace(const std::string& folder, uint64_t* bytes) override {
    return platform_.FreeSpace(folder, bytes);
  }
  std::unique_ptr<NewFile> Create(const std::string& path, CreateError* error) override {
    return platform_.Create(path, error);
  }
  bool Remove(const std::string& path) override { return platform_.Remove(path); }
  bool RenameWithoutReplacing(const std::string& from, const std::string& to,
                              std::string* message) override {
    return platform_.RenameWithoutReplacing(from, to, message);
  }

  std::map<std::string, uint64_t> bytesRead;

 private:
  class CountedFile : public OpenedFile {
   public:
    CountedFile(std::unique_ptr<OpenedFile> inner, uint64_t* count)
        : inner_(std::move(inner)), count_(count) {}
    int64_t ReadAt(uint64_t offset, uint8_t* dst, size_t size) const override {
      int64_t got = inner_->ReadAt(offset, dst, size);
      if (got > 0) *count_ += static_cast<uint64_t>(got);
      return got;
    }
    bool CurrentSize(uint64_t* size) const override { return inner_->CurrentSize(size); }
    bool Describe(FileDescription* description) const override {
      return inner_->Describe(description);
    }
    uint64_t OpenedSize() const override { return inner_->OpenedSize(); }

   private:
    std::unique_ptr<OpenedFile> inner_;
    uint64_t* count_;
  };

  FileSystem& platform_ = PlatformFiles();
};

// A recording's shape: H.264 frames every 40 ms (a keyframe every 50, three times as large), AAC
// every 23 ms; cut inside its last tag, so that repair has something to do.
Bytes Recording(int frames, int pictureBytes) {
  Bytes file;
  AppendFlvHeader(file);
  AppendTag(file, kVideoTag, 0, AvcBody(true, 0, 40));
  AppendTag(file, kAudioTag, 0, AacBody(0, 4));
  uint32_t audioMs = 0;
  for (int frame = 0; frame < frames; frame++) {
    uint32_t videoMs = uint32_t(frame) * 40;
    for (; audioMs <= videoMs; audioMs += 23) AppendTag(file, kAudioTag, audioMs, AacBody(1, 370));
    bool keyframe = frame % 50 == 0;
    AppendTag(file, kVideoTag, videoMs, AvcBody(keyframe, 1, pictureBytes * (keyframe ? 3 : 1)));
  }
  file.resize(file.size() - 1000);
  return file;
}

struct ReadCase {
  const char* name;
  int frames;
  int pictureBytes;
  uint32_t splitBytes;
};

// 20 Mbit/s 720p, whose tag headers lie far apart, and 1 Mbit/s, whose headers are a few KB
// apart: a walk after headers again would read most of it.
const ReadCase kReadCases[] = {
    {"big frames", 200, 80000, 4 << 20},
    {"small frames", 1500, 5000, 3 << 20},
};

class BytesRead : public testing::TestWithParam<ReadCase> {};

// Planning reads the input once and tallies each output's metadata as it goes, the copy reads it
// once more: at most 2.1 times the input; each output is read back once, by the check.
TEST_P(BytesRead, RepairAndSplitReadTheInputAboutTwice) {
  ScratchFolder folder("bytes-read");
  Bytes recording = Recording(GetParam().frames, GetParam().pictureBytes);
  std::string input = folder / "in.flv";
  ASSERT_TRUE(WriteWholeFile(input, recording));
  for (bool split : {false, true}) {
    CountingFiles counting;
    FileSystem& files = counting;
    std::string outFolder = folder / (split ? "split" : "repair");
    ASSERT_TRUE(MakeDirectory(outFolder));
    JobResult result = split ? SplitFile(input, {SplitUnit::kBytes, GetParam().splitBytes},
                                         outFolder, files, JobControl())
                             : RepairFile(input, outFolder + "/out.flv", files, JobControl());
    ASSERT_TRUE(result.outcome == Outcome::kRepaired || result.outcome == Outcome::kSplit)
        << EnglishReport(result);
    if (split) {
      EXPECT_GT(result.outputs.size(), 2u);
    }
    double inputRead = double(counting.bytesRead[input]) / double(recording.size());
    EXPECT_GT(inputRead, 1.9) << (split ? "split" : "repair");
    EXPECT_LE(inputRead, 2.1) << (split ? "split" : "repair");
    for (const std::string& output : result.outputs) {
      Bytes written;
      ASSERT_TRUE(ReadWholeFile(output, &written));
      std::string temporary = TemporaryPath(output, 0);
      EXPECT_GT(counting.bytesRead[temporary], written.size() / 2) << output;
      EXPECT_LE(counting.bytesRead[temporary], written.size()) << output;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BytesRead, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

}  // namespace
