// The repair and split rules on lists of tags made here.
#include "edit_plan.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "file_layer/memory_file_system.h"
#include "flv/flv_checker.h"
#include "flv/flv_test_writer.h"
#include "flv_writer.h"

namespace {

// A compact way to write a list: 'K' video keyframe, 'v' video frame, 'a' audio frame,
// 'C' video configuration, 'c' audio configuration, 's' script tag; with the times given.
TagList MakeList(const std::string& kinds, const std::vector<uint32_t>& times,
                 uint32_t size = 100) {
  TagList list;
  // 13 is where the first tag of an FLV file starts: the 9-byte header, then the 4-byte
  // PreviousTagSize of zero.
  uint64_t offset = 13;
  for (size_t i = 0; i < kinds.size(); i++) {
    TagRecord tag;
    tag.offset = offset;
    tag.dataSize = size;
    // Times may be shorter than kinds: the tags beyond it get 0, so lists whose times don't matter
    // can pass {}.
    tag.timestamp = i < times.size() ? times[i] : 0;
    char kind = kinds[i];
    tag.type = kind == 'a' || kind == 'c' ? kAudioTag : kind == 's' ? kScriptTag : kVideoTag;
    tag.configuration = kind == 'C' || kind == 'c';
    // True for each configuration made here; a test that needs a sequence end, which configures
    // nothing, clears it afterwards.
    tag.configurationRecord = tag.configuration;
    tag.frame = kind == 'K' || kind == 'v' || kind == 'a';
    // Audio frames count as keyframes, since each can be decoded alone. The split tests need this:
    // without video the cuts fall on audio frames, and they check the keyframe flag there.
    tag.keyframe = kind == 'K' || kind == 'a';
    // 10 is AAC and 7 is H.264 in FLV's numbering. Script tags get 7 as well, as the choice is
    // made on audio alone.
    tag.codec = tag.type == kAudioTag ? 10 : 7;
    tag.codecAsChecked = tag.codec;
    list.tags.push_back(tag);
    // Same sum as OutputTagSize: 11 bytes of tag header, the body, 4 bytes of PreviousTagSize.
    // With the default size tags lie 115 bytes apart: 13, 128, 243.
    offset += 11 + size + 4;
  }
  return list;
}

// One character per tag, so a position in the text is the tag's index in the list. Script and
// configuration tags have a place too, not frames alone.
std::string Kept(const EditPlan& plan) {
  std::string text;
  for (bool keep : plan.keep) text += keep ? '1' : '0';
  return text;
}

// damaged holds indices into kinds; kept is the expected text of Kept, as long as kinds.
struct RepairCase {
  const char* name;
  std::string kinds;
  std::vector<uint32_t> times;
  std::vector<size_t> damaged;
  std::string kept;
};

// In "video running back" the keyframe at index 3 has time 40, behind the 80 already reached, so
// it goes, and the frame at 80 that depends on it goes too; the keyframe at 120 is past 80 and
// video resumes. The far-ahead times are ordinary ones with 2^23 added: 8388654 is 46 + 8388608,
// and 8388688 is 80 + 8388608. The stream returns to its old times straight after, which makes
// them outliers and not a jump to follow.
const RepairCase kRepairCases[] = {
    {"sound file: all media kept, script left out",
     "sCcKavav",
     {0, 0, 0, 0, 0, 40, 23, 80},
     {},
     "01111111"},
    {"damaged video frame: video up to the next keyframe left out",
     "KvvvKv",
     {0, 40, 80, 120, 160, 200},
     {2},
     "110011"},
    {"damaged keyframe: the whole group left out",
     "KvKvKv",
     {0, 40, 80, 120, 160, 200},
     {2},
     "110011"},
    {"audio frames between stay", "KvavaKa", {0, 40, 40, 80, 80, 120, 120}, {1}, "1010111"},
    {"video running back: left out until a keyframe catches up",
     "KvvKvKv",
     {0, 40, 80, 40, 80, 120, 160},
     {},
     "1110011"},
    {"audio running back: that frame alone", "aaaaa", {0, 23, 10, 46, 69}, {}, "11011"},
    {"damaged audio frame: that frame alone", "aaaa", {0, 23, 46, 69}, {1}, "1011"},
    {"configuration inside a left-out stretch stays", "KvCvK", {0, 40, 80, 80, 120}, {1}, "10101"},
    {"audio far ahead: that frame alone", "aaaaa", {0, 23, 8388654, 69, 92}, {}, "11011"},
    {"video far ahead: left out to the next keyframe",
     "KvvvKv",
     {0, 40, 8388688, 120, 160, 200},
     {},
     "110011"},
    {"a sparse stream is no jump", "KKKKK", {0, 5000, 10000, 15000, 20000}, {}, "11111"},
};

class RepairRules : public testing::TestWithParam<RepairCase> {};

TEST_P(RepairRules, KeepsTheSoundFrames) {
  const RepairCase& c = GetParam();
  TagList list = MakeList(c.kinds, c.times);
  for (size_t index : c.damaged) list.tags[index].damaged = true;
  EditPlan plan = PlanRepair(list);
  EXPECT_EQ(Kept(plan), c.kept) << c.name;
  // ASSERT and not EXPECT, because the next check reads parts[0].
  ASSERT_EQ(plan.parts.size(), 1u);
  EXPECT_EQ(plan.parts[0].timeBase, 0u) << "repair keeps the times";
  uint64_t frames = 0;
  for (const TagRecord& tag : list.tags) frames += tag.frame ? 1 : 0;
  // Each frame must land in exactly one of the two counts. Script and configuration tags belong to
  // neither, so the sum is taken over the frame flags and not over the list's length.
  EXPECT_EQ(plan.framesKept + plan.framesLeftOut, frames);
}

// The prefix registers these as Table/RepairRules. That keeps them apart from the plain
// TEST(RepairRules, ...) cases below, which googletest would otherwise refuse to mix with another
// fixture class in one suite.
INSTANTIATE_TEST_SUITE_P(Table, RepairRules, testing::ValuesIn(kRepairCases));

// Output times of the frames kept: the input's plus the shift in force.
std::vector<int64_t> OutputTimes(const TagList& list, const EditPlan& plan) {
  // Configuration tags are skipped even when kept, so an index into the result counts kept frames,
  // not tags. timeBase is not taken off, which is right for repair alone, where it is 0.
  std::vector<int64_t> times;
  size_t shift = 0;
  int64_t offset = 0;
  for (size_t i = 0; i < list.tags.size(); i++) {
    // A shift's offset replaces the one before it and is not added to it. The loop, not a single
    // test, lets several shifts at or before tag i pass at once, the last one winning. It relies
    // on shifts being sorted by index.
    while (shift < plan.shifts.size() && plan.shifts[shift].index <= i)
      offset = plan.shifts[shift++].offset;
    // The sum is 64-bit and signed: offsets can be negative, and times may go past 2^24 after a
    // wrap.
    if (plan.keep[i] && list.tags[i].frame) times.push_back(list.tags[i].timestamp + offset);
  }
  return times;
}

struct TimeCase {
  const char* name;
  std::string kinds;
  std::vector<uint32_t> times;
  std::vector<int64_t> output;
};

// After 69 at 23 ms steps a restart at 0 must come out at 92, so the offset is 92. With two
// streams one offset serves both: video ended at 120 with 40 ms steps, giving 160, and the audio
// takes 160 too although it ended at 60, which keeps the streams in step. The wrap adds exactly
// 16777216, so the 23 ms step from 16777193 survives. In the last case the offset is negative:
// 7200000 becomes 69, an offset of -7199931.
const TimeCase kTimeCases[] = {
    {"a restart at 0 goes on one interval after the last",
     "aaaaaaaa",
     {0, 23, 46, 69, 0, 23, 46, 69},
     {0, 23, 46, 69, 92, 115, 138, 161}},
    {"both streams restart: neither runs back",
     "KavavavaKavava",
     {0, 0, 40, 20, 80, 40, 120, 60, 0, 0, 40, 20, 80, 40},
     {0, 0, 40, 20, 80, 40, 120, 60, 160, 160, 200, 180, 240, 200}},
    {"a wrap at 2^24 goes on exactly 2^24 later",
     "aaaaa",
     {16777170, 16777193, 0, 23, 46},
     {16777170, 16777193, 16777216, 16777239, 16777262}},
    {"a gap forward stays", "aaaaaa", {0, 23, 46, 9000, 9023, 9046}, {0, 23, 46, 9000, 9023, 9046}},
    {"a jump forward of hours that the stream goes on from is closed",
     "aaaaaaa",
     {0, 23, 46, 7200000, 7200023, 7200046, 7200069},
     {0, 23, 46, 69, 92, 115, 138}},
};

class TimeRules : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeRules, TimesGoOnForward) {
  const TimeCase& c = GetParam();
  TagList list = MakeList(c.kinds, c.times);
  EditPlan plan = PlanRepair(list);
  // No tag may be lost here: a restart, wrap or lasting jump is mended by an offset, unlike the
  // single outliers in kRepairCases.
  EXPECT_EQ(Kept(plan), std::string(c.kinds.size(), '1')) << c.name;
  EXPECT_EQ(OutputTimes(list, plan), c.output) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, TimeRules, testing::ValuesIn(kTimeCases));

TEST(RepairRules, AfterAResumeTheVideoWaitsForAKeyframe) {
  TagList list = MakeList("KavavKa", {0, 0, 40, 40, 80, 120, 120});
  // The walk found the tags again at index 2, so pictures may be missing before it. The inter
  // frames at 2 and 4 go, the keyframe at 5 is kept, and the audio at 3 passes at once.
  list.tags[2].resumed = true;
  EXPECT_EQ(Kept(PlanRepair(list)), "1101011");
}

TEST(RepairRules, ABrokenTagIsCountedAndNeverKept) {
  TagList list = MakeList("Kaaa", {0, 0, 23, 46});
  // Both flags are set, as a tag whose framing is broken is damaged too. It still has its frame
  // flag, so it must show up in framesLeftOut.
  list.tags[2].broken = true;
  list.tags[2].damaged = true;
  EditPlan plan = PlanRepair(list);
  EXPECT_EQ(Kept(plan), "1101");
  EXPECT_EQ(plan.framesKept, 3u);
  EXPECT_EQ(plan.framesLeftOut, 1u);
}

TEST(RepairRules, AGluedRecordingWaitsForItsOwnConfigurationsAndGoesOnInTime) {
  // The second recording's first frames come before its configurations: they cannot decode.
  TagList list = MakeList("CcKavaaCcKava", {0, 0, 0, 0, 40, 23, 46, 0, 0, 0, 0, 40, 23});
  // The new recording begins at index 5, two audio frames before its configurations at 7 and 8.
  // Those two frames are left out although the first recording's audio configuration was kept: it
  // no longer counts after a segment start.
  list.tags[5].segmentStart = true;
  EditPlan plan = PlanRepair(list);
  EXPECT_EQ(Kept(plan), "1111100111111");
  std::vector<int64_t> times = OutputTimes(list, plan);
  // Three frames of the first recording (tags 2 to 4) and four of the second (9 to 12). times[3]
  // is therefore the second keyframe and times[4] the audio beside it; both had time 0 and must
  // share one offset.
  ASSERT_EQ(times.size(), 7u);
  EXPECT_GT(times[3], 40) << "the second recording's keyframe comes after the first's frames";
  EXPECT_EQ(times[4], times[3]);
}

TEST(RepairRules, VideoAfterABrokenConfigurationWaitsForOneThatIsCopied) {
  // A configuration only a broken tag held is not copied: the pictures wait for the next one
  // that is, then for a keyframe. A sequence end (at 6) holds nothing to decode with.
  TagList list = MakeList("CKvCKvCKvCvK", {0, 0, 40, 80, 80, 120, 160, 160, 200, 240, 240, 280});
  list.tags[3].broken = list.tags[3].damaged = true;
  // The sequence end itself is still kept, as the 1 at index 6 shows, but the keyframe at 7 must
  // not take it for a configuration. The one at 9 counts; the inter frame at 10 then still waits
  // for the keyframe at 11.
  list.tags[6].configurationRecord = false;
  EditPlan plan = PlanRepair(list);
  EXPECT_EQ(Kept(plan), "111000100101");
  EXPECT_EQ(plan.framesKept, 3u);
  // The frames at 4, 5, 7, 8 and 10; those at 1, 2 and 11 are kept.
  EXPECT_EQ(plan.framesLeftOut, 5u);
}

TEST(RepairRules, AGluedRecordingAfterABrokenConfigurationStillWaitsForOne) {
  // The first recording's only configuration was in a broken tag, and the second brings none: no
  // picture of either can be decoded, so none goes out; the audio stays.
  TagList list = MakeList("CKvaKva", {0, 0, 40, 0, 0, 40, 23});
  list.tags[0].broken = list.tags[0].damaged = true;
  // The segment start must not reset the wait for a video configuration: the keyframe at 4 would
  // otherwise pass. The audio at 3 and 6 is kept although this list has no audio configuration at
  // all.
  list.tags[3].segmentStart = true;
  EXPECT_EQ(Kept(PlanRepair(list)), "0001001");
}

// A file whose video configuration record sits in a tag whose size broke, then a record of
// another codec (one that carries no NAL units), then the first codec's pictures.
Bytes PicturesAfterABrokenRecordAndAnotherCodecsRecord(const Bytes& brokenRecord,
                                                       const Bytes& otherRecord,
                                                       const Bytes& keyframe) {
  Bytes file;
  AppendFlvHeader(file);
  AppendTag(file, kAudioTag, 0, AacBody(0, 4));
  // Taken before the append, so it is the offset of the tag's first byte, the type.
  uint64_t broken = file.size();
  AppendTag(file, kVideoTag, 0, brokenRecord);
  // Bytes 1 to 3 of a tag header hold the body size, high byte first, so byte 3 is the lowest.
  file[broken + 3] ^= 0x10;  // its dataSize 16 bytes off: the tag is not whole
  AppendTag(file, kVideoTag, 0, otherRecord);
  // Six audio frames from 0 to 200 ms and keyframes at 0 and 120 ms: the 6 kept and 2 left out
  // that the test expects.
  for (uint32_t i = 0; i < 6; i++) {
    if (i % 3 == 0) AppendTag(file, kVideoTag, 40 * i, keyframe);
    AppendTag(file, kAudioTag, 40 * i, AacBody());
  }
  return file;
}

// fourCc must have at least four characters; exactly four are copied, without the terminating
// zero. They follow the first byte directly, and rest comes after them.
Bytes Enhanced(uint8_t first, const char* fourCc, const Bytes& rest) {
  Bytes body = {first};
  body.insert(body.end(), fourCc, fourCc + 4);
  body.insert(body.end(), rest.begin(), rest.end());
  return body;
}

TEST(RepairRules, ARecordInABrokenTagConfiguresNoPictureAfterIt) {
  // The frame check during planning once kept the broken tag's record: the pictures passed, and
  // the output held them without any record of their codec.
  // A record of 4-byte NAL lengths, and one picture of one NAL unit.
  Bytes hevcRecord(23, 0);
  hevcRecord[0] = 1;
  // The low two bits of byte 21 are the NAL length size minus one: 3 gives the 4-byte lengths that
  // hevcFrame uses.
  hevcRecord[21] = 0xFF;
  // The first four bytes are the length, 4, and the four after them the NAL unit.
  const Bytes hevcFrame = {0, 0, 0, 4, 0x26, 0x01, 0xAF, 0x09};
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"H.264, then an AV1 record",
       PicturesAfterABrokenRecordAndAnotherCodecsRecord(
           AvcBody(true, 0, 40), Enhanced(0x90, "av01", {0x81, 0x00, 0x0C, 0x00}),
           AvcBody(true, 1, 30))},
      {"HEVC, then a record of an unknown FourCC",
       PicturesAfterABrokenRecordAndAnotherCodecsRecord(
           Enhanced(0x90, "hvc1", hevcRecord), Enhanced(0x90, "hvc\xB1", {0x01}),
           Enhanced(0x91, "hvc1",
                    [&] {
                      Bytes rest = {0, 0, 0};
                      rest.insert(rest.end(), hevcFrame.begin(), hevcFrame.end());
                      return rest;
                    }()))},
  };
  for (const Case& c : cases) {
    MemoryFile memory{c.file.data(), c.file.size()};
    ByteSource source = SourceOf(memory);
    EditPlan plan = PlanRepair(source);
    // Stops here if there is no part, since parts[0] is written below.
    ASSERT_EQ(plan.parts.size(), 1u) << c.name;
    EXPECT_EQ(plan.framesKept, 6u) << c.name << ": the audio stays";
    EXPECT_EQ(plan.framesLeftOut, 2u) << c.name << ": no picture has a record of its codec";
    // The counts alone would not show a picture written without its record, so the part is written
    // out in memory and the result put through the checker as a file of its own.
    Bytes output;
    ByteSink sink = MakeVectorSink(output);
    PartSummary summary = PlannedSummary(source, plan, plan.parts[0]);
    ASSERT_EQ(WritePart(source, plan, plan.parts[0], summary, sink, WriteControl()),
              WriteStatus::kDone);
    MemoryFile written{output.data(), output.size()};
    CheckResult verdict = CheckFlv(SourceOf(written), CheckOptions());
    EXPECT_EQ(verdict.exitCode, kExitSound) << c.name;
  }
}

// Gives an audio tag another format and the first bytes of its body, in place of the AAC that
// MakeList set. codec and codecAsChecked are changed together so that they agree. head must fit
// into tag.head; the heads used here have five bytes.
void SetAudio(TagRecord& tag, uint8_t format, std::vector<uint8_t> head) {
  tag.codec = format;
  tag.codecAsChecked = format;
  tag.headSize = uint8_t(head.size());
  std::copy(head.begin(), head.end(), tag.head);
}

const std::vector<uint8_t> kMp3Head = {0x2F, 0xFF, 0xF3, 0x44, 0xC4};
// Differs from kMp3Head in the second byte alone: without 0xFF there is no sync word, so no MP3
// frame header where one should start. The first byte still says format 2, MP3.
const std::vector<uint8_t> kBrokenMp3Head = {0x2F, 0x00, 0xF3, 0x44, 0xC4};
const std::vector<uint8_t> kAacHead = {0xAF, 0x01, 0x21, 0x10, 0x04};

// Audio frames at 20 ms steps after one video keyframe (H.264), each with a head of its own.
TagList AudioAfterAKeyframe(const std::vector<std::vector<uint8_t>>& heads) {
  // The keyframe's own time; the first audio frame shares it, as 20 * 0 is 0 too.
  std::vector<uint32_t> times = {0};
  for (size_t i = 0; i < heads.size(); i++) times.push_back(uint32_t(20 * i));
  TagList list = MakeList("K" + std::string(heads.size(), 'a'), times);
  // Index i + 1 steps over the keyframe at 0. The format is the upper four bits of the first byte:
  // 0xAF gives 10 (AAC), 0x2F gives 2 (MP3).
  for (size_t i = 0; i < heads.size(); i++) SetAudio(list.tags[i + 1], heads[i][0] >> 4, heads[i]);
  return list;
}

TEST(RepairRules, Mp3TagsWithoutAFrameHeaderGoWhereSixteenTimesAsManyHaveOne) {
  // Both sides of the rule with 32 good tags: 2 * 16 = 32 is reached, so two bad tags are damage
  // and go; 3 * 16 = 48 is not, so three are taken as the writer's habit and stay.
  for (size_t unaligned : {2, 3}) {
    std::vector<std::vector<uint8_t>> heads(32, kMp3Head);
    std::string kept = "1" + std::string(32, '1');
    for (size_t i = 0; i < unaligned; i++) {
      heads.insert(heads.begin() + 10 + 5 * i, kBrokenMp3Head);
      // One further on than in heads, because kept starts with the keyframe: heads 10 and 15 are
      // characters 11 and 16.
      kept.insert(11 + 5 * i, unaligned == 2 ? "0" : "1");
    }
    EditPlan plan = PlanRepair(AudioAfterAKeyframe(heads));
    EXPECT_EQ(Kept(plan), kept) << unaligned << " without a header: "
                                << (unaligned == 2 ? "damage" : "a writer that does not align");
    EXPECT_EQ(plan.framesKept + plan.framesLeftOut, heads.size() + 1);
  }
}

TEST(RepairRules, AVideoTagTypedAudioGoesButARealFormatChangeStays) {
  // An H.264 inter frame's first bytes typed audio read as MP3 (format 2) inside AAC.
  const std::vector<uint8_t> flipped = {0x27, 0x01, 0x00, 0x00, 0x00};
  // AAC comes again after the odd tag, so it was a lone intruder. In the second list nothing
  // returns to AAC, and both format 2 tags stay as a real change.
  EditPlan once = PlanRepair(AudioAfterAKeyframe({kAacHead, kAacHead, flipped, kAacHead}));
  EXPECT_EQ(Kept(once), "11101");
  EXPECT_EQ(once.framesLeftOut, 1u);
  EditPlan lasting = PlanRepair(AudioAfterAKeyframe({kAacHead, kAacHead, flipped, flipped}));
  EXPECT_EQ(Kept(lasting), "11111");
}

TEST(RepairRules, NothingToSaveWithoutAFrame) {
  EXPECT_TRUE(PlanRepair(MakeList("sCc", {})).parts.empty());
  EXPECT_TRUE(PlanRepair(TagList()).parts.empty());
  // MakeList still sets the frame flag on these tags, so planning has to look at dataSize as well
  // to find that there is nothing to save.
  TagList empty = MakeList("Ka", {0, 0}, 0);
  EXPECT_TRUE(PlanRepair(empty).parts.empty()) << "empty bodies are no frames";
}

// A video+audio list: a keyframe every 10 video frames at 40 ms, audio at 20 ms steps between.
TagList LongList(int seconds, bool video, bool audio) {
  std::string kinds = "s";
  std::vector<uint32_t> times = {0};
  if (video) {
    kinds += 'C';
    times.push_back(0);
  }
  if (audio) {
    kinds += 'c';
    times.push_back(0);
  }
  // At equal times video goes before audio, so a cut at a keyframe takes the audio of the same
  // moment along. Ten seconds give 250 video frames, 25 of them keyframes, and 500 audio frames,
  // the last at 9980 ms.
  for (uint32_t t = 0; t < uint32_t(seconds) * 1000; t += 20) {
    if (video && t % 40 == 0) {
      kinds += (t % 400 == 0) ? 'K' : 'v';
      times.push_back(t);
    }
    if (audio) {
      kinds += 'a';
      times.push_back(t);
    }
  }
  return MakeList(kinds, times);
}

struct SplitCase {
  const char* name;
  bool video;
  bool audio;
  SplitLimit limit;
  // 0 leaves the number open; the test then asks just for more than one part.
  size_t parts;
};

// Keyframes come every 400 ms. Under 1000 ms a part holds two groups (800 ms), as a third would
// make 1200, so 25 groups need 13 parts. Under 2000 ms five groups fit exactly, which gives 5.
// Audio can be cut at any frame: 10 s at 3 s a part needs 4.
const SplitCase kSplitCases[] = {
    {"by length, video and audio", true, true, {SplitUnit::kMilliseconds, 1000}, 13},
    {"by length, video only", true, false, {SplitUnit::kMilliseconds, 2000}, 5},
    {"by length, audio only", false, true, {SplitUnit::kMilliseconds, 3000}, 4},
    {"by size, video and audio", true, true, {SplitUnit::kBytes, 20000}, 0},
    {"by size, audio only", false, true, {SplitUnit::kBytes, 10000}, 0},
};

class SplitRules : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitRules, PartsStartAtCutPointsAndStayWithinTheLimit) {
  const SplitCase& c = GetParam();
  TagList list = LongList(10, c.video, c.audio);
  EditPlan plan = PlanSplit(list, c.limit);
  if (c.parts > 0) {
    EXPECT_EQ(plan.parts.size(), c.parts) << c.name;
  }
  ASSERT_GT(plan.parts.size(), 1u) << c.name;
  // The tag at which the next part must begin. It starts at 0 and must end at the list's length,
  // which together with the check in the loop proves that the parts cover the whole list.
  size_t next = 0;
  for (size_t p = 0; p < plan.parts.size(); p++) {
    const PartPlan& part = plan.parts[p];
    EXPECT_EQ(part.begin, next) << "parts follow each other without gap or overlap";
    next = part.end;
    const TagRecord& first = list.tags[part.begin];
    // The first part is exempt: it begins with the script tag and has the configurations inside
    // its own range, not in leading.
    if (p > 0) {
      EXPECT_TRUE(first.keyframe && first.frame) << c.name << " part " << p;
      EXPECT_EQ(first.type, c.video ? kVideoTag : kAudioTag);
      EXPECT_EQ(part.leading.size(), size_t(c.video) + size_t(c.audio))
          << "the configurations go along";
      EXPECT_EQ(part.timeBase, first.timestamp);
    }
    // The sum covers the kept tags of [begin, end); the leading configurations are not in it.
    uint64_t bytes = 0;
    for (size_t i = part.begin; i < part.end; i++)
      bytes += plan.keep[i] ? OutputTagSize(list.tags[i]) : 0;
    if (c.limit.unit == SplitUnit::kBytes) {
      EXPECT_LE(bytes, c.limit.amount) << c.name << " part " << p;
    }
  }
  EXPECT_EQ(next, list.tags.size());
  // The first and the last '0' are both at index 0, so the script tag is the one tag left out.
  EXPECT_EQ(Kept(plan).find('0'), 0u) << "only the script tag is left out";
  EXPECT_EQ(Kept(plan).rfind('0'), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, SplitRules, testing::ValuesIn(kSplitCases));

TEST(SplitRules, AGroupOverTheLimitIsAPartOfItsOwn) {
  // Each tag takes 1015 bytes in the output, so two fit into 2500. The first group is 4060 and
  // stands alone over the limit; the second is 2030, and the third's 1015 would bring it to 3045,
  // so it is cut off as well.
  TagList list = MakeList("KvvvKvK", {0, 40, 80, 120, 160, 200, 240}, 1000);
  EditPlan plan = PlanSplit(list, {SplitUnit::kBytes, 2500});
  ASSERT_EQ(plan.parts.size(), 3u);
  EXPECT_EQ(plan.parts[0].end, 4u);
  EXPECT_EQ(plan.parts[1].end, 6u);
  EXPECT_EQ(plan.parts[2].end, 7u);
}

// Big GOPs after a little audio, as a 720p recording with 8 s GOPs split at 5 MB: every GOP is
// over the limit on its own.
TEST(SplitRules, NoPartOfAudioAloneAndEachBigGroupAPartOfItsOwn) {
  TagList list =
      MakeList("sCcaaKvavvaKvavvaKvav", {0,   0,   0,   0,   20,  40,  80,  60,  120, 160, 100,
                                         200, 240, 220, 280, 320, 300, 400, 440, 420, 480});
  for (TagRecord& tag : list.tags) {
    // Each picture now takes 2015 bytes: 8060 for the four in each of the first two groups and
    // 6045 for the three in the last, all over 5000. In milliseconds the first two are over 100.
    // The audio at 3 and 4 before the first keyframe must stay with the first group and not become
    // a part without pictures.
    if (tag.type == kVideoTag && tag.frame) tag.dataSize = 2000;
  }
  for (SplitLimit limit :
       {SplitLimit{SplitUnit::kBytes, 5000}, SplitLimit{SplitUnit::kMilliseconds, 100}}) {
    EditPlan plan = PlanSplit(list, limit);
    ASSERT_EQ(plan.parts.size(), 3u) << "one part per group";
    EXPECT_EQ(plan.parts[0].begin, 0u);
    EXPECT_EQ(plan.parts[0].end, 11u) << "the first part holds the first group";
    EXPECT_EQ(plan.parts[1].end, 17u);
    EXPECT_EQ(plan.parts[2].end, list.tags.size());
    for (const PartPlan& part : plan.parts) {
      bool picture = false;
      for (uint64_t i = part.begin; i < part.end; i++)
        picture |= list.tags[i].type == kVideoTag && list.tags[i].keyframe;
      EXPECT_TRUE(picture) << "no part without a picture";
    }
  }
}

TEST(SplitRules, OnePartWhenEverythingFits) {
  TagList list = LongList(2, true, true);
  EditPlan plan = PlanSplit(list, {SplitUnit::kMilliseconds, 60000});
  ASSERT_EQ(plan.parts.size(), 1u);
  EXPECT_EQ(plan.parts[0].begin, 0u);
  EXPECT_EQ(plan.parts[0].end, list.tags.size());
}

// A recording of 2 hours and 39 s with 10 s GOPs, as a broadcast recorder writes: split at 30 or
// 15 minutes, or by a size that leaves a little over, it gives the fewest parts the limit allows,
// of even length or size, never a sliver at the end.
struct EvenCase {
  const char* name;
  SplitUnit unit;
  double limitShare;  // the limit as a share of the whole, or 0 for limitMinutes
  uint64_t limitMinutes;
  size_t parts;
};

// The recording lasts 7239 s. At 1800 s a part that is 4.02 parts, so 5; at 900 s it is 8.04, so
// 9. Filling each part to the limit would leave a sliver at the end, the case these rows are
// chosen for. Shares of 1/4.1 and 1/2.9 likewise need 5 and 3.
const EvenCase kEvenCases[] = {
    {"30 minutes", SplitUnit::kMilliseconds, 0, 30, 5},
    {"15 minutes", SplitUnit::kMilliseconds, 0, 15, 9},
    {"a fifth of the size and a little less", SplitUnit::kBytes, 1 / 4.1, 0, 5},
    {"a third of the size", SplitUnit::kBytes, 1 / 2.9, 0, 3},
};

struct PartSpan {
  uint64_t measure;  // milliseconds or bytes
  uint32_t start;
};

// list must number its tags as the plan does. A part lasts until the next one's first tag; the
// last part ends at the time of the last tag, so that frame's own duration is not counted.
std::vector<PartSpan> SpansOf(const TagList& list, const EditPlan& plan, SplitUnit unit) {
  std::vector<PartSpan> spans;
  for (const PartPlan& part : plan.parts) {
    uint32_t start = list.tags[part.begin].timestamp;
    uint32_t end =
        part.end < list.tags.size() ? list.tags[part.end].timestamp : list.tags.back().timestamp;
    uint64_t bytes = 0;
    for (uint64_t i = part.begin; i < part.end; i++)
      bytes += plan.keep[i] ? OutputTagSize(list.tags[i]) : 0;
    spans.push_back({unit == SplitUnit::kMilliseconds ? end - start : bytes, start});
  }
  return spans;
}

TEST(SplitRules, EvenPartsOfATwoHourRecording) {
  SyntheticPlan recording;
  recording.videoStepMs = 400;  // 2.5 frames a second, a keyframe every 25: 10 s GOPs
  // Whole numbers: 7239000 / 400 is 18097.5 and gives 18097 frames.
  recording.videoFrames = (2 * 3600 + 39) * 1000 / 400;
  recording.audioStepMs = 1000;
  recording.audioFrames = 2 * 3600 + 39;
  Bytes file = BuildSyntheticFlv(recording);
  MemoryFile memory{file.data(), file.size()};
  ByteSource source = SourceOf(memory);
  TagList list = ListTags(source);
  ASSERT_EQ(list.end, TagWalkEnd::kComplete);
  uint64_t gopBytes = 0;
  for (const TagRecord& tag : list.tags) gopBytes += OutputTagSize(tag);
  // 7239 s hold 723 whole stretches of 10 s. The division leaves the short rest out and 1 is
  // added, so the value comes out slightly high, which suits a tolerance.
  gopBytes = gopBytes / 723 + 1;  // the bytes of one 10 s stretch, audio included
  for (const EvenCase& c : kEvenCases) {
    // For the rows by size limitMinutes is 0, and the next line puts in the share of the file's
    // size.
    SplitLimit limit{c.unit, c.limitMinutes * 60000};
    if (c.limitShare > 0) limit.amount = uint64_t(double(file.size()) * c.limitShare);
    // Planned from the bytes, while the spans are measured on the list from ListTags: both walks
    // must number the tags alike.
    EditPlan plan = PlanSplit(source, limit);
    ASSERT_EQ(plan.parts.size(), c.parts) << c.name;
    std::vector<PartSpan> spans = SpansOf(list, plan, c.unit);
    uint64_t longest = 0, shortest = UINT64_MAX;
    for (size_t p = 0; p < spans.size(); p++) {
      EXPECT_LE(spans[p].measure, limit.amount) << c.name << " part " << p << ": the limit holds";
      if (p > 0) {
        EXPECT_EQ(spans[p].start % 10000, 0u) << c.name << ": a cut at a keyframe";
      }
      longest = std::max(longest, spans[p].measure);
      shortest = std::min(shortest, spans[p].measure);
    }
    EXPECT_GE(shortest * 2, longest) << c.name << ": no part under half the others";
    // Each cut lies within half a GOP of an even share of the rest.
    uint64_t oneGop = c.unit == SplitUnit::kMilliseconds ? 10000 : gopBytes;
    // The tolerance is one and a half groups, 15000 ms by length. It is for the whole spread
    // between the longest and the shortest part, not for a single cut.
    EXPECT_LE(longest - shortest, oneGop * 3 / 2) << c.name << ": as even as the keyframes allow";
  }
}

TEST(SplitRules, AShortInputIsOnePartAndAShortRestStaysWithItsNeighbours) {
  // 95 s at a 60 s limit: two parts of about 48 s, not one of 60 and one of 35.
  TagList list = LongList(95, true, false);
  EditPlan plan = PlanSplit(list, {SplitUnit::kMilliseconds, 60000});
  ASSERT_EQ(plan.parts.size(), 2u);
  uint32_t cut = list.tags[plan.parts[1].begin].timestamp;
  // The even share is about 47500 ms and keyframes come every 400 ms, so the range is wide. Its
  // upper end is what rules out a first part filled up to the limit, cut at 60000.
  EXPECT_GE(cut, 40000u);
  EXPECT_LE(cut, 55000u);
}

// ---- the tally of each output ----

// The tally of a walk over the part's kept tags, at the times the output gives them.
PartTally TallyOfKept(const TagList& list, const EditPlan& plan, const PartPlan& part) {
  PartTally tally;
  // The leading tags go first, as in the output: keyframe offsets count from the first tag
  // tallied, so their bytes move each keyframe after them.
  for (const TagRecord& tag : part.leading) TallyOutputTag(tally, tag, 0);
  size_t shift = 0;
  int64_t offset = 0;
  for (uint64_t i = part.begin; i < part.end; i++) {
    // The walk over the shifts starts afresh for each part; at the part's first tag the loop
    // passes all shifts from before it and ends with the one in force.
    while (shift < plan.shifts.size() && plan.shifts[shift].index <= i)
      offset = plan.shifts[shift++].offset;
    const TagRecord& tag = list.tags[i];
    if (plan.keep[i]) TallyOutputTag(tally, tag, PartTimestamp(part, tag.timestamp, offset));
  }
  return tally;
}

void ExpectTalliedAsKept(const std::string& name, const TagList& list, const EditPlan& plan) {
  // A failed ASSERT leaves this helper, not the test that called it; a test that goes over many
  // cases goes on with the next.
  ASSERT_TRUE(plan.tallied) << name;
  ASSERT_FALSE(plan.parts.empty()) << name;
  for (const PartPlan& part : plan.parts) {
    // The tallies are compared through the metadata built from them, which is what they are for. A
    // difference that does not reach the metadata would not be noticed here.
    EXPECT_EQ(MetaDataBody(SummaryOfTally(part.tally)),
              MetaDataBody(SummaryOfTally(TallyOfKept(list, plan, part))))
        << name;
  }
}

// Audio after a keyframe with MP3 tags without a frame header among them, left out at the end
// (two among 45 with one) or kept (three).
TagList WithUnalignedMp3(size_t unaligned) {
  // 48 good heads, three of which become keyframes below, leave 45 with a header: 2 * 16 = 32 is
  // within that, 3 * 16 = 48 is not. The bad heads land at list indices 11, 16 and 21, clear of
  // the keyframes at 15, 25 and 30.
  std::vector<std::vector<uint8_t>> heads(48, kMp3Head);
  for (size_t i = 0; i < unaligned; i++) heads.insert(heads.begin() + 10 + 5 * i, kBrokenMp3Head);
  TagList list = AudioAfterAKeyframe(heads);
  // Keyframes after the tags the end leaves out: their positions move.
  for (size_t i : {15, 25, 30}) {
    // frame and keyframe are already set, because MakeList sets both for audio frames; type and
    // codec are enough to make a video keyframe.
    list.tags[i].type = kVideoTag;
    list.tags[i].codec = list.tags[i].codecAsChecked = 7;
  }
  return list;
}

TEST(TallyRules, RepairTalliesWhatTheEndKeeps) {
  const std::vector<uint8_t> flipped = {0x27, 0x01, 0x00, 0x00, 0x00};
  std::vector<std::pair<std::string, TagList>> lists = {
      {"MP3 tags without a header left out", WithUnalignedMp3(2)},
      {"MP3 tags without a header kept", WithUnalignedMp3(3)},
      {"a video tag typed audio left out",
       AudioAfterAKeyframe({flipped, kAacHead, kAacHead, flipped, kAacHead, kAacHead})},
      {"a real format change kept", AudioAfterAKeyframe({kAacHead, kAacHead, flipped, flipped})},
  };
  // These bring in the shifts, so the tally must have used the shifted times and not those of the
  // input.
  for (const TimeCase& c : kTimeCases) lists.push_back({c.name, MakeList(c.kinds, c.times)});
  TagList glued = MakeList("CcKavaaCcKava", {0, 0, 0, 0, 40, 23, 46, 0, 0, 0, 0, 40, 23});
  glued.tags[5].segmentStart = true;
  lists.push_back({"a glued recording", glued});
  for (const auto& [name, list] : lists) ExpectTalliedAsKept(name, list, PlanRepair(list));
  // Guards against a comparison that proves nothing: the tags in question must really be left out.
  // The indices follow the order of lists above, so new entries belong at its end. In lists[2] one
  // of the two format 2 tags goes, not both.
  EditPlan leftOut = PlanRepair(lists[0].second);
  EXPECT_EQ(leftOut.framesLeftOut, 2u);
  EditPlan flippedOut = PlanRepair(lists[2].second);
  EXPECT_EQ(flippedOut.framesLeftOut, 1u);
}

TEST(TallyRules, TooManyOpenTagsLeaveTheMetaDataToAWalk) {
  const std::vector<uint8_t> flipped = {0x27, 0x01, 0x00, 0x00, 0x00};
  std::vector<std::vector<uint8_t>> heads = {kAacHead};
  for (int i = 0; i < 5000; i++) {
    heads.push_back(flipped);
    heads.push_back(kAacHead);
  }
  EditPlan plan = PlanRepair(AudioAfterAKeyframe(heads));
  // The counts stay exact even when the tally is given up.
  EXPECT_EQ(plan.framesLeftOut, 5000u);
  EXPECT_FALSE(plan.tallied);
  // The first AAC head and 1000 pairs remain. A thousand such tags can still be settled in the
  // tally and five thousand cannot, so the bound lies between.
  heads.resize(2001);
  EXPECT_TRUE(PlanRepair(AudioAfterAKeyframe(heads)).tallied);
}

TEST(TallyRules, SplitTalliesEveryPartAtItsOwnTimes) {
  for (const SplitCase& c : kSplitCases) {
    TagList list = LongList(10, c.video, c.audio);
    EditPlan plan = PlanSplit(list, c.limit);
    EXPECT_GT(plan.parts.size(), 1u) << c.name;
    // Parts after the first have a timeBase and leading configurations, so this checks that both
    // went into the tally as the output will have them.
    ExpectTalliedAsKept(c.name, list, plan);
  }
}

TEST(TallyRules, SplitTalliesWhatTheAudioRulesKeep) {
  const std::vector<uint8_t> flipped = {0x27, 0x01, 0x00, 0x00, 0x00};
  struct Case {
    const char* name;
    TagList list;
    uint64_t leftOut;
  };
  const Case cases[] = {
      {"MP3 tags without a header left out", WithUnalignedMp3(2), 2},
      {"MP3 tags without a header kept", WithUnalignedMp3(3), 0},
      {"a video tag typed audio left out",
       AudioAfterAKeyframe({flipped, kAacHead, kAacHead, flipped, kAacHead, kAacHead}), 1},
      {"a real format change kept", AudioAfterAKeyframe({kAacHead, kAacHead, flipped, flipped}), 0},
  };
  for (const Case& c : cases) {
    for (SplitLimit limit : {SplitLimit{SplitUnit::kMilliseconds, 200}, SplitLimit{}}) {
      // SplitLimit{} is in bytes with amount 0, so this makes it 2000 bytes, room for 17 tags of
      // 115; the limit of 200 ms is left as it is. The lists with MP3 are cut into parts by
      // either, the short AAC ones fit into one.
      limit.amount += limit.unit == SplitUnit::kBytes ? 2000 : 0;
      EditPlan plan = PlanSplit(c.list, limit);
      EXPECT_EQ(plan.framesLeftOut, c.leftOut) << c.name;
      // Split and repair may leave out different frames, but both must account for the same total.
      EXPECT_EQ(plan.framesKept + plan.framesLeftOut,
                PlanRepair(c.list).framesKept + PlanRepair(c.list).framesLeftOut)
          << c.name;
      ExpectTalliedAsKept(c.name, c.list, plan);
    }
  }
}

}  // namespace
