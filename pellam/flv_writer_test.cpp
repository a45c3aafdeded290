// The writer on synthetic files: a fresh onMetaData that tells the truth, tags as they were.
#include "flv_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pellam_test_files.h"

namespace {

// Builds FLV files in memory, plans a repair or split, writes a part into a vector and reads it
// back to compare it with the input and with its own metadata. The order is fixed: the plan, then
// the summary of one part, then the writing, which needs that summary first because onMetaData
// stands ahead of the tags it indexes. The tally tests use recordings from disk instead and
// compare two ways to the same metadata: the tally kept while planning and a second walk over the
// source.
Bytes WriteWhole(const Bytes& input, const EditPlan& plan, size_t part = 0) {
  MemorySource memory{input.data(), input.size()};
  ByteSource source = MakeMemorySource(memory);
  Bytes output;
  ByteSink sink = MakeVectorSink(output);
  PartSummary summary = SummarizePart(source, plan, plan.parts[part]);
  EXPECT_EQ(WritePart(source, plan, plan.parts[part], summary, sink, WriteControl()),
            WriteStatus::kDone);
  return output;
}

struct WriterCase {
  const char* name;
  SyntheticPlan plan;
};

SyntheticPlan Synthetic(int audioFrames, int videoFrames, uint8_t flags, uint32_t startMs = 0) {
  SyntheticPlan plan;
  plan.audioFrames = audioFrames;
  plan.videoFrames = videoFrames;
  plan.flags = flags;
  plan.startMs = startMs;
  plan.duration = 123;  // wrong on purpose: the output must not copy it
  return plan;
}

// In the last case the input's flags announce audio only although it has 60 video frames, so flags
// copied from the input would fail the check of output[4].
const WriterCase kWriterCases[] = {
    {"video and audio", Synthetic(200, 100, kFlagsAudio | kFlagsVideo)},
    {"video only", Synthetic(0, 100, kFlagsVideo)},
    {"audio only", Synthetic(200, 0, kFlagsAudio)},
    {"late start, header flags wrong", Synthetic(50, 60, kFlagsAudio, 5000)},
};

class Writer : public testing::TestWithParam<WriterCase> {};

TEST_P(Writer, FreshMetaDataTellsTheTruth) {
  Bytes input = BuildSyntheticFlv(GetParam().plan);
  EditPlan plan = PlanRepair(ListTagsOf(input));
  Bytes output = WriteWhole(input, plan);

  CheckResult verdict = CheckBytes(output);
  EXPECT_EQ(verdict.exitCode, kExitSound) << Findings(verdict);
  // A sound output may still have findings, but each must be of info severity, and the stream
  // summary must be the last of them.
  EXPECT_TRUE(verdict.findings.size() == 0 ||
              verdict.findings.back().kind == FindingKind::kStreamSummary);
  for (const Finding& finding : verdict.findings) {
    EXPECT_EQ(SeverityOf(finding.kind), Severity::kInfo) << finding.message;
  }
  MetaData meta = MetaDataOf(output);
  EXPECT_EQ(meta.fileSize, double(output.size()));
  EXPECT_EQ(meta.hasAudio, GetParam().plan.audioFrames > 0);
  EXPECT_EQ(meta.hasVideo, GetParam().plan.videoFrames > 0);
  uint8_t flags = (meta.hasAudio ? kFlagsAudio : 0) | (meta.hasVideo ? kFlagsVideo : 0);
  // Byte 4 of an FLV header holds the audio and video flags. The expected value comes from the
  // frames the output holds, not from the flags of the input.
  EXPECT_EQ(output[4], flags);

  std::vector<Frame> in = MediaTagsOf(input);
  std::vector<Frame> out = MediaTagsOf(output);
  // Stops here on a difference, since the loop indexes both lists by the input's count.
  ASSERT_EQ(in.size(), out.size());
  for (size_t i = 0; i < in.size(); i++) {
    EXPECT_EQ(in[i].body, out[i].body);
    // Repair leaves times alone: the case that starts at 5000 ms must still start there, not at 0.
    EXPECT_EQ(in[i].timestamp, out[i].timestamp);
  }
  // Duration: from the first frame to one frame past the last.
  uint32_t first = UINT32_MAX, last = 0;
  // Takes the extremes over all frames, audio and video together, so the result does not depend on
  // how the two are interleaved.
  for (const Frame& f : FramesOf(output))
    first = std::min(first, f.timestamp), last = std::max(last, f.timestamp);
  uint32_t step =
      GetParam().plan.videoFrames > 0 ? GetParam().plan.videoStepMs : GetParam().plan.audioStepMs;
  // The metadata is in seconds, the tags in milliseconds. With first 5000, last 7400 and a step of
  // 40, a duration from 2.400 to 2.441 seconds passes; the extra millisecond leaves room for
  // rounding.
  EXPECT_GE(meta.duration * 1000, last - first);
  EXPECT_LE(meta.duration * 1000, last - first + step + 1);

  KeyframeIndex index = KeyframeIndexOf(output);
  EXPECT_EQ(index.found, meta.hasVideo);
  ASSERT_EQ(index.times.size(), index.positions.size());
  size_t keyframes = 0;
  // Counted from the tags themselves, so an index that misses a keyframe or lists one twice is
  // noticed.
  for (const Frame& f : FramesOf(output)) keyframes += f.type == kVideoTag && f.keyframe;
  EXPECT_EQ(index.times.size(), keyframes);
  for (size_t k = 0; k < index.positions.size(); k++) {
    size_t at = static_cast<size_t>(index.positions[k]);
    // The checks below read up to at + 11, the first body byte after the 11-byte tag header; a
    // wrong position must end the test before they read outside the output.
    ASSERT_LT(at + 12, output.size());
    EXPECT_EQ(output[at], kVideoTag);
    // The upper four bits of a video body's first byte are the frame type: 0x17 >> 4 is 1, a
    // keyframe.
    EXPECT_EQ(output[at + 11] >> 4, 1) << "a keyframe";
    // A tag stores the low 24 bits of its time in bytes 4 to 6 and the top 8 bits in byte 7. Bytes
    // 00 13 88 with a top byte of 0 give 5000, so the index must say 5.0.
    uint32_t timestamp = (uint32_t(output[at + 7]) << 24) | ReadBigEndian24(&output[at + 4]);
    EXPECT_EQ(index.times[k], timestamp / 1000.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Writer, testing::ValuesIn(kWriterCases));

TEST(Writer, TheMetaDataBoundHoldsForEveryShape) {
  for (const WriterCase& c : kWriterCases) {
    Bytes input = BuildSyntheticFlv(c.plan);
    EditPlan plan = PlanRepair(ListTagsOf(input));
    MemorySource memory{input.data(), input.size()};
    ByteSource source = MakeMemorySource(memory);
    PartSummary summary = SummarizePart(source, plan, plan.parts[0]);
    // The size a tag takes in the file: 11 bytes of header, the body, and 4 bytes of
    // PreviousTagSize, as MetaDataTagSizeFor counts it.
    uint64_t actual = 11 + MetaDataBody(summary).size() + 4;
    EXPECT_LE(actual, MetaDataTagSizeFor(summary.keyframeTimes.size())) << c.name;
    // The size is worked out before anything is written, so it must match the bytes that really
    // come out, to the byte.
    EXPECT_EQ(summary.fileSize, WriteWhole(input, plan).size()) << c.name;
  }
}

TEST(Writer, SplitPartsStartAtZeroWithTheirConfigurations) {
  SyntheticPlan synthetic = Synthetic(400, 200, kFlagsAudio | kFlagsVideo);
  Bytes input = BuildSyntheticFlv(synthetic);
  EditPlan plan = PlanSplit(ListTagsOf(input), {SplitUnit::kMilliseconds, 2000});
  // With at least three parts, part 1 is a middle one: it begins inside the recording, so its
  // times have to be moved to reach 0.
  ASSERT_GT(plan.parts.size(), 2u);
  Bytes second = WriteWhole(input, plan, 1);
  CheckResult verdict = CheckBytes(second);
  EXPECT_EQ(verdict.exitCode, kExitSound) << Findings(verdict);
  std::vector<Frame> tags = MediaTagsOf(second);
  ASSERT_GT(tags.size(), 3u);
  // The configurations first, at time 0, then a keyframe at time 0.
  EXPECT_EQ(tags[0].body, AvcBody(true, 0, 40));
  EXPECT_EQ(tags[1].body, AacBody(0, 4));
  std::vector<Frame> frames = FramesOf(second);
  EXPECT_EQ(frames[0].type, kVideoTag);
  EXPECT_TRUE(frames[0].keyframe);
  uint32_t first = UINT32_MAX;
  // The earliest frame counts, wherever it stands in the file, so audio written after the keyframe
  // is covered too.
  for (const Frame& f : frames) first = std::min(first, f.timestamp);
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(tags[0].timestamp, 0u);
}

TEST(Writer, AFailingSinkIsAWriteFailure) {
  Bytes input = BuildSyntheticFlv(Synthetic(200, 100, kFlagsAudio | kFlagsVideo));
  EditPlan plan = PlanRepair(ListTagsOf(input));
  MemorySource memory{input.data(), input.size()};
  ByteSource source = MakeMemorySource(memory);
  PartSummary summary = SummarizePart(source, plan, plan.parts[0]);
  ByteSink sink;
  // Refuses the very first block, so the failure has to come back as a status of its own.
  sink.write = [](void*, const uint8_t*, size_t) { return false; };
  EXPECT_EQ(WritePart(source, plan, plan.parts[0], summary, sink, WriteControl()),
            WriteStatus::kWriteFailed);
  // Set before the writing starts, and the sink used with it works, so the status can only come
  // from the look at cancel.
  std::atomic<bool> cancel{true};
  WriteControl control;
  control.cancel = &cancel;
  Bytes output;
  ByteSink vector = MakeVectorSink(output);
  EXPECT_EQ(WritePart(source, plan, plan.parts[0], summary, vector, control),
            WriteStatus::kCancelled);
}

// Every recording of both test folders, as it is, cut off at three quarters, and with a zero run
// in the middle (a damaged frame, the pictures after it wait).
std::vector<std::pair<std::string, Bytes>> RecordingsToTally() {
  std::vector<std::pair<std::string, Bytes>> files;
  for (const char* folder : {PELLAM_TESTDATA_DIR, TARVIC_TESTDATA_DIR}) {
    for (const auto& entry : std::filesystem::directory_iterator(NativePath(folder))) {
      if (entry.path().extension() != ".flv") continue;
      Bytes bytes;
      // An unreadable recording is passed over here; the count at the start of the tally test
      // notices when too few are left.
      if (!ReadWholeFile(entry.path().string(), &bytes)) continue;
      std::string name = entry.path().filename().string();
      files.push_back({name, bytes});
      Bytes cut(bytes.begin(), bytes.begin() + bytes.size() * 3 / 4);
      files.push_back({name + ", cut", cut});
      Bytes zeroed = bytes;
      std::fill(zeroed.begin() + zeroed.size() / 2, zeroed.begin() + zeroed.size() / 2 + 200, 0);
      files.push_back({name + ", zeroed", zeroed});
    }
  }
  return files;
}

// The metadata tallied while planning is the one a walk over each output's stretch finds.
void ExpectTallyAsWalked(const std::string& name, const Bytes& file, const EditPlan& plan) {
  MemorySource memory{file.data(), file.size()};
  ByteSource source = MakeMemorySource(memory);
  // A plan without parts has nothing to tally, so only there may the mark be absent.
  EXPECT_TRUE(plan.tallied || plan.parts.empty()) << name;
  for (const PartPlan& part : plan.parts) {
    PartSummary walked = SummarizePart(source, plan, part);
    // Asks the tally directly: PlannedSummary falls back on SummarizePart when the plan has no
    // tally, and would then compare the walk with itself.
    PartSummary tallied = SummaryOfTally(part.tally);
    EXPECT_EQ(MetaDataBody(tallied), MetaDataBody(walked)) << name;
    EXPECT_EQ(tallied.fileSize, walked.fileSize) << name;
    EXPECT_EQ(tallied.hasAudio, walked.hasAudio) << name;
    EXPECT_EQ(tallied.hasVideo, walked.hasVideo) << name;
  }
}

TEST(Tally, EveryOutputsMetaDataIsKnownFromThePlan) {
  std::vector<std::pair<std::string, Bytes>> files = RecordingsToTally();
  // Each recording gives three entries, so at least 21 must have been read: 20 would give exactly
  // 60.
  ASSERT_GT(files.size(), 60u);
  size_t parts = 0;
  size_t splits = 0;
  for (const auto& [name, bytes] : files) {
    MemorySource memory{bytes.data(), bytes.size()};
    ByteSource source = MakeMemorySource(memory);
    EditPlan repair = PlanRepair(source);
    ExpectTallyAsWalked(name + ", repair", bytes, repair);
    for (SplitLimit limit :
         {SplitLimit{SplitUnit::kMilliseconds, 2000}, SplitLimit{SplitUnit::kBytes, 60000}}) {
      EditPlan split = PlanSplit(source, limit);
      ExpectTallyAsWalked(name + ", split", bytes, split);
      parts += split.parts.size();
      splits++;
    }
  }
  // Each split plan adds one to splits, so parts is larger only if some plans have several parts;
  // otherwise the comparison would hardly test where one part ends and the next begins.
  EXPECT_GT(parts, splits) << "many recordings make several parts";
}

}  // namespace
