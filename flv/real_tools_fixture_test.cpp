// Verdicts on what real tools write: every sound fixture is 0 at every margin, and each damage that
// only a look inside the tags can see gives its code and its finding.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "flv_checker.h"
#include "flv_test_writer.h"

namespace {

Bytes LoadFixture(const std::string& name) {
  Bytes bytes = ReadFixture(TARVIC_TESTDATA_DIR, name);
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

CheckResult Check(const Bytes& bytes, int margin = 2) {
  MemorySource memory{bytes.data(), bytes.size()};
  ByteSource source = MakeMemorySource(memory);
  CheckOptions options;
  options.durationMarginSeconds = margin;
  return CheckFlv(source, options);
}

std::string Describe(const CheckResult& result) {
  std::string text;
  for (const Finding& f : result.findings)
    text += std::to_string(f.offset) + " " + FindingKeyword(f.kind) + " " + f.message + "\n";
  return text;
}

bool Holds(const CheckResult& result, FindingKind kind) {
  for (const Finding& f : result.findings) {
    if (f.kind == kind) return true;
  }
  return false;
}

// Each made by make-fixtures.sh with ffmpeg, x264, yamdi or flvmeta, and each once called faulty
// by a rule too strict for what these tools write (noted where it was).
struct SoundFixture {
  const char* name;
  FindingKind noted;  // a warning the file must carry, or kStreamSummary for none in particular
};

const SoundFixture kSoundFixtures[] = {
    {"h264_aac.flv", FindingKind::kStreamSummary},
    {"flv1_mp3.flv", FindingKind::kStreamSummary},
    {"audio_only.flv", FindingKind::kStreamSummary},
    {"video_only.flv", FindingKind::kStreamSummary},
    {"offset_start.flv", FindingKind::kStreamSummary},
    {"piped.flv", FindingKind::kStreamSummary},
    {"keyframe_index.flv", FindingKind::kStreamSummary},
    {"high_rate.flv", FindingKind::kStreamSummary},
    {"h264_baseline.flv", FindingKind::kStreamSummary},
    {"h264_bframes.flv", FindingKind::kStreamSummary},
    {"h264_intra.flv", FindingKind::kStreamSummary},
    {"h264_low_rate.flv", FindingKind::kStreamSummary},
    {"hevc_enhanced.flv", FindingKind::kStreamSummary},
    // Was 7: 80 zero bytes end the last NAL unit of every frame.
    {"trailing_zeros.flv", FindingKind::kStreamSummary},
    // Was 4: the last of the frames 5 s apart lasts 5 s.
    {"slow_video.flv", FindingKind::kStreamSummary},
    // Was 4: the duration is the one picture's, against 20 s of MP3.
    {"still_picture_yamdi.flv", FindingKind::kDurationShorter},
    // Was 4: the duration is the video's 3 s, against 6 s of audio.
    {"audio_outlasts_video_flvmeta.flv", FindingKind::kDurationShorter},
    {"audio_outlasts_video_yamdi.flv", FindingKind::kDurationShorter},
    // A cut to a pipe keeps the planned duration, shorter than what it holds.
    {"cut_to_pipe.flv", FindingKind::kDurationShorter},
    // Was 4: flvmeta counts the last timestamp plus the first.
    {"offset_start_flvmeta.flv", FindingKind::kStreamSummary},
    {"ts_remux.flv", FindingKind::kStreamSummary},
    {"flv1_nellymoser.flv", FindingKind::kStreamSummary},
    {"flv1_speex.flv", FindingKind::kStreamSummary},
    {"flv1_adpcm.flv", FindingKind::kStreamSummary},
};

TEST(RealTools, EverySoundFixtureIsSoundAtEveryMargin) {
  for (const SoundFixture& fixture : kSoundFixtures) {
    Bytes bytes = LoadFixture(fixture.name);
    ASSERT_GT(bytes.size(), 1000u) << fixture.name;
    for (int margin : {0, 2, 60}) {
      CheckResult result = Check(bytes, margin);
      EXPECT_EQ(result.exitCode, kExitSound) << fixture.name << ", margin " << margin << "\n"
                                             << Describe(result);
    }
    EXPECT_TRUE(Holds(Check(bytes), fixture.noted))
        << fixture.name << " notes " << FindingKeyword(fixture.noted) << "\n"
        << Describe(Check(bytes));
  }
}

struct Tag {
  uint64_t offset;
  uint8_t type;
  uint32_t dataSize;
  uint8_t first;  // the body's first byte
  uint8_t second;
};

std::vector<Tag> TagsOf(const Bytes& bytes) {
  std::vector<Tag> tags;
  for (uint64_t offset : TagOffsets(bytes)) {
    uint32_t size =
        (uint32_t(bytes[offset + 1]) << 16) | (bytes[offset + 2] << 8) | bytes[offset + 3];
    if (offset + 11 + size + 4 > bytes.size()) break;
    uint8_t first = size > 0 ? bytes[offset + 11] : 0;
    uint8_t second = size > 1 ? bytes[offset + 12] : 0;
    tags.push_back(Tag{offset, static_cast<uint8_t>(bytes[offset] & 0x1F), size, first, second});
  }
  return tags;
}

// The middle one of the tags that match; offset 0 when none does.
Tag Middle(const std::vector<Tag>& tags, const std::function<bool(const Tag&)>& matches) {
  std::vector<Tag> found;
  for (const Tag& tag : tags) {
    if (matches(tag)) found.push_back(tag);
  }
  return found.empty() ? Tag{} : found[found.size() / 2];
}

bool IsAvcConfiguration(const Tag& t) { return t.type == 9 && t.first == 0x17 && t.second == 0; }
bool IsAvcInterFrame(const Tag& t) { return t.type == 9 && t.first == 0x27 && t.second == 1; }
bool IsSorensonFrame(const Tag& t) { return t.type == 9 && (t.first & 0x0F) == 2; }
bool IsMp3Frame(const Tag& t) { return t.type == 8 && (t.first >> 4) == 2 && t.dataSize > 8; }

Bytes WithoutTag(const Bytes& bytes, const Tag& tag) {
  Bytes out(bytes.begin(), bytes.begin() + static_cast<long>(tag.offset));
  out.insert(out.end(), bytes.begin() + static_cast<long>(tag.offset + 11 + tag.dataSize + 4),
             bytes.end());
  return out;
}

struct DamageCase {
  const char* name;
  const char* fixture;
  std::function<bool(Bytes&)> damage;  // false when the fixture has nothing to damage so
  int exitCode;
  FindingKind finding;
  int margin = 2;
};

const DamageCase kDamageCases[] = {
    {"the AVC configuration record is gone", "h264_aac.flv",
     [](Bytes& b) {
       Tag tag = Middle(TagsOf(b), IsAvcConfiguration);
       if (tag.offset != 0) b = WithoutTag(b, tag);
       return tag.offset != 0;
     },
     kExitDamagedFrame, FindingKind::kNoConfigurationRecord},
    {"the configuration record is gone from an MPEG-TS remux", "ts_remux.flv",
     [](Bytes& b) {
       Tag tag = Middle(TagsOf(b), IsAvcConfiguration);
       if (tag.offset != 0) b = WithoutTag(b, tag);
       return tag.offset != 0;
     },
     kExitDamagedFrame, FindingKind::kNoConfigurationRecord},
    {"an H.264 frame's type byte flipped to audio", "h264_aac.flv",
     [](Bytes& b) {
       Tag tag = Middle(TagsOf(b), IsAvcInterFrame);
       if (tag.offset != 0) b[tag.offset] = 8;
       return tag.offset != 0;
     },
     kExitDamaged, FindingKind::kVideoTagTypedAsAudio},
    // An inter frame's first byte 0x22 reads as MP3: its body then lacks the frame header.
    {"a Sorenson inter frame's type byte flipped to audio", "flv1_mp3.flv",
     [](Bytes& b) {
       Tag tag =
           Middle(TagsOf(b), [](const Tag& t) { return IsSorensonFrame(t) && t.first == 0x22; });
       if (tag.offset != 0) b[tag.offset] = 8;
       return tag.offset != 0;
     },
     kExitDamagedFrame, FindingKind::kNoMp3FrameHeader},
    {"a Sorenson keyframe's type byte flipped to audio", "flv1_mp3.flv",
     [](Bytes& b) {
       Tag tag =
           Middle(TagsOf(b), [](const Tag& t) { return IsSorensonFrame(t) && t.first == 0x12; });
       if (tag.offset != 0) b[tag.offset] = 8;
       return tag.offset != 0;
     },
     kExitDamaged, FindingKind::kVideoTagTypedAsAudio},
    {"zeros inside a Sorenson frame", "flv1_mp3.flv",
     [](Bytes& b) {
       Tag tag =
           Middle(TagsOf(b), [](const Tag& t) { return IsSorensonFrame(t) && t.dataSize > 300; });
       if (tag.offset == 0) return false;
       std::fill(b.begin() + static_cast<long>(tag.offset + 11 + 100),
                 b.begin() + static_cast<long>(tag.offset + 11 + 100 + 128), 0);
       return true;
     },
     kExitDamagedFrame, FindingKind::kZeroRunInPicture},
    {"a Sorenson frame without its picture start code", "flv1_nellymoser.flv",
     [](Bytes& b) {
       Tag tag = Middle(TagsOf(b), IsSorensonFrame);
       if (tag.offset != 0) b[tag.offset + 11 + 2] = 0x11;
       return tag.offset != 0;
     },
     kExitDamagedFrame, FindingKind::kNoPictureStartCode},
    {"a broken MP3 frame header beside Sorenson", "flv1_mp3.flv",
     [](Bytes& b) {
       Tag tag = Middle(TagsOf(b), IsMp3Frame);
       if (tag.offset != 0) b[tag.offset + 11 + 1] = 0x7F;
       return tag.offset != 0;
     },
     kExitDamagedFrame, FindingKind::kNoMp3FrameHeader},
    {"a broken MP3 frame header, audio only", "audio_only.flv",
     [](Bytes& b) {
       Tag tag = Middle(TagsOf(b), IsMp3Frame);
       if (tag.offset != 0) b[tag.offset + 11 + 3] |= 0xF0;  // bit rate index 15 is no rate
       return tag.offset != 0;
     },
     kExitDamagedFrame, FindingKind::kNoMp3FrameHeader},
    {"zeros inside a unit of the trailing-zero stream", "trailing_zeros.flv",
     [](Bytes& b) {
       Tag tag = Middle(TagsOf(b), [](const Tag& t) {
         return t.type == 9 && t.second == 1 && t.dataSize > 800;
       });
       if (tag.offset == 0) return false;
       std::fill(b.begin() + static_cast<long>(tag.offset + 11 + 200),
                 b.begin() + static_cast<long>(tag.offset + 11 + 200 + 100), 0);
       return true;
     },
     kExitDamagedFrame, FindingKind::kZeroRunInFrame},
    {"cut at a tag boundary after flvmeta", "offset_start_flvmeta.flv",
     [](Bytes& b) {
       std::vector<Tag> tags = TagsOf(b);
       b.resize(tags[tags.size() / 3].offset);
       return true;
     },
     kExitDurationMismatch, FindingKind::kDurationMismatch, 0},
    {"cut at a tag boundary, one frame in 5 s", "slow_video.flv",
     [](Bytes& b) {
       std::vector<Tag> tags = TagsOf(b);
       b.resize(tags[tags.size() / 2].offset);
       return true;
     },
     kExitDurationMismatch, FindingKind::kDurationMismatch},
};

TEST(RealTools, DamageInsideTheTagsGivesItsCodeAndFinding) {
  for (const DamageCase& c : kDamageCases) {
    Bytes bytes = LoadFixture(c.fixture);
    ASSERT_TRUE(c.damage(bytes)) << c.name;
    CheckResult result = Check(bytes, c.margin);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name << "\n" << Describe(result);
    EXPECT_TRUE(Holds(result, c.finding)) << c.name << ": " << FindingKeyword(c.finding) << "\n"
                                          << Describe(result);
  }
}

// A writer that does not align MP3 frames with tags: no tag promises a header, none is judged.
TEST(RealTools, Mp3TagsOfAWriterThatDoesNotAlignFramesAreNotJudged) {
  Bytes aligned;
  AppendFlvHeader(aligned, kFlagsAudio);
  AppendTag(aligned, 18, 0, MetaDataBody({{"duration", 2.0}}));
  Bytes unaligned = aligned;
  for (int i = 0; i < 80; i++) {
    AppendTag(aligned, 8, i * 26, Mp3Body(100));
    Bytes body = Mp3Body(100);
    body[1] = static_cast<uint8_t>(i * 31);  // a frame's middle at the tag's start
    AppendTag(unaligned, 8, i * 26, body);
  }
  EXPECT_EQ(Check(aligned).exitCode, kExitSound) << Describe(Check(aligned));
  EXPECT_EQ(Check(unaligned).exitCode, kExitSound) << Describe(Check(unaligned));
  // One bad header among 79 good ones is damage.
  Bytes one = aligned;
  std::vector<uint64_t> tags = TagOffsets(one);
  one[tags[40] + 12] = 0;
  CheckResult result = Check(one);
  EXPECT_EQ(result.exitCode, kExitDamagedFrame) << Describe(result);
  ASSERT_TRUE(Holds(result, FindingKind::kNoMp3FrameHeader));
  for (const Finding& f : result.findings) {
    if (f.kind == FindingKind::kNoMp3FrameHeader) {
      EXPECT_EQ(f.offset, tags[40] + 12);
    }
  }
}

// An audio format that really changes lasts: it is a warning, not a flipped type byte.
TEST(RealTools, ARealChangeOfAudioFormatIsNoFlippedTypeByte) {
  Bytes bytes;
  AppendFlvHeader(bytes);
  AppendTag(bytes, 18, 0, MetaDataBody({{"duration", 1.0}}));
  AppendTag(bytes, 9, 0, AvcBody(true, 0));
  for (int i = 0; i < 40; i++) {
    AppendTag(bytes, 9, i * 40, AvcBody(i == 0));
    // From the 20th on, the audio holds what a video body would: a lasting change.
    AppendTag(bytes, 8, i * 40, i < 20 ? AacBody() : AvcBody(false));
  }
  CheckResult result = Check(bytes);
  EXPECT_EQ(result.exitCode, kExitSound) << Describe(result);
  EXPECT_TRUE(Holds(result, FindingKind::kCodecChange));
}

}  // namespace
