// The repair and split rules: which tags each output file gets, decided tag by tag.
#include "edit_plan.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "flv/flv_checker.h"
#include "flv_writer.h"

namespace {

bool IsCopied(const TagRecord& tag) { return IsMediaTag(tag) && tag.dataSize > 0 && !tag.broken; }

// ---- repair ----

// A stream's time may run on by this much from one frame to the next (or eight of its own mean
// intervals, for sparse streams) before the frame counts as a jump.
constexpr int64_t kJumpMs = 3000;
// Before a stream has a mean interval, and between the streams.
constexpr int64_t kFirstJumpMs = 60000;
// A gap up to this long stays in the output's times (lost data, a pause); a longer jump that the
// stream goes on from is closed like a restart.
constexpr int64_t kLongestGapMs = 60000;
constexpr int64_t kWrap = int64_t(1) << 24;
// How many tags after a frame the rules look at, and how many frames of them vote.
constexpr size_t kLookAhead = 16;
constexpr size_t kVotes = 4;

// The state of one stream while repair walks it; times are the output's (offset added).
struct StreamState {
  bool anyKept = false;
  int64_t first = 0;
  int64_t last = 0;
  uint32_t lastRaw = 0;  // the input's timestamp of the last frame kept
  uint64_t kept = 0;
  bool waitingForKeyframe = false;
  bool hadConfiguration = false;
  bool waitingForConfiguration = false;

  int64_t MeanInterval() const { return kept > 1 ? (last - first) / int64_t(kept - 1) : 0; }
  int64_t JumpLimit() const {
    return kept > 1 ? std::max(kJumpMs, 8 * MeanInterval()) : kFirstJumpMs;
  }
  int64_t Step() const { return std::min<int64_t>(std::max<int64_t>(MeanInterval(), 1), 1000); }
};

// The output's audio as the checker will judge it against the stream around each tag: a tag of
// another format whose body reads as the video (a type byte flipped), and MP3 tags without a
// frame header among many with one. Whether the MP3 rule applies is known only at the end, and
// leaving those tags out changes the stream the first rule sees, so both versions of the output
// are followed: every audio tag kept, and those without the MP3 tags lacking a header. Each keeps
// a bit per tag, as the plan does.
struct AudioView {
  bool withoutUnalignedMp3 = false;
  AudioFormatTrack track;
  uint64_t suspect = 0;  // the index of the tag pending
  bool suspectIsMp3 = false;
  bool suspectAligned = false;
  uint64_t mp3Aligned = 0;
  uint64_t mp3Unaligned = 0;
  std::vector<bool> typeFlipped;
};

struct AudioJudge {
  int64_t videoCodec = -1;  // of the first video tag kept
  AudioView every;
  AudioView aligned;
  std::vector<bool> unalignedMp3;  // MP3 tags kept without a frame header at their data's start
};

// The output's tags as planning keeps them. The audio tags whose fate is decided only at the end
// each get a chunk of their own, between the chunks of the tags around them; of the rest, the MP3
// tags without a frame header are tallied apart, so that the end can take them or leave them.
struct TallyChunk {
  PartTally every;                // the chunk's tags
  PartTally withoutUnalignedMp3;  // the same without the MP3 tags that lack a frame header
  uint64_t openTag = UINT64_MAX;  // a chunk of one tag the end may still leave out
};

// Past this many open tags the plan gives up its tally (memory stays flat) and the metadata comes
// from a walk over the output's stretch.
constexpr size_t kMostOpenTags = 4096;

struct RepairRules {
  StreamState audio;
  StreamState video;
  AudioJudge judge;
  int64_t offset = 0;  // added to the input's timestamps from here on
  bool anyFrame = false;
  int64_t lastTime = 0;  // the latest time kept in either stream
  uint64_t firstOffset = 0;
  uint64_t count = 0;
  std::vector<TallyChunk> chunks{1};
  size_t openTags = 0;
  bool tallyLost = false;
  bool unalignedMp3LeftOut = false;  // decided at the end
};

using Window = std::deque<TagRecord>;

StreamState& StreamOf(RepairRules& rules, const TagRecord& tag) {
  return tag.type == kVideoTag ? rules.video : rules.audio;
}

bool IsTimedFrame(const TagRecord& tag) {
  return IsMediaTag(tag) && tag.frame && tag.dataSize > 0 && !tag.broken;
}

// Whether a frame's time fits where its stream stands.
bool FitsStream(const RepairRules& rules, const StreamState& stream, int64_t time) {
  if (stream.anyKept) return time >= stream.last && time - stream.last <= stream.JumpLimit();
  return !rules.anyFrame || std::llabs(time - rules.lastTime) <= kFirstJumpMs;
}

bool FitsNewTime(RepairRules& rules, const TagRecord& jumped, const TagRecord& next) {
  int64_t difference = int64_t(next.timestamp) - int64_t(jumped.timestamp);
  return std::llabs(difference) <= StreamOf(rules, next).JumpLimit();
}

// A frame whose time jumped: a restart when the next frames of its stream go on from its time, an
// outlier when they go on where the stream was. The other stream may have moved on already (after
// a resynchronisation the audio goes on before the video's next keyframe), so it has no vote.
bool LooksLikeRestart(RepairRules& rules, const TagRecord& jumped, const Window& ahead) {
  StreamState& stream = StreamOf(rules, jumped);
  int votesOld = 0;
  int votesNew = 0;
  for (const TagRecord& next : ahead) {
    if (next.segmentStart || votesOld + votesNew == int(kVotes)) break;
    if (!IsTimedFrame(next) || next.type != jumped.type) continue;
    if (FitsStream(rules, stream, next.timestamp + rules.offset)) {
      votesOld++;
    } else if (FitsNewTime(rules, jumped, next)) {
      votesNew++;
    } else {
      votesOld++;  // fits neither: no sign of a restart
    }
  }
  return votesNew > votesOld;
}

// The earliest time the frames from a restart on hold, in either stream, so that neither runs
// back once they get their offset.
int64_t EarliestAfterRestart(RepairRules& rules, const TagRecord& tag, const Window& ahead) {
  int64_t earliest = tag.timestamp;
  for (const TagRecord& next : ahead) {
    if (next.segmentStart) break;
    if (!IsTimedFrame(next)) continue;
    bool fitsOld = FitsStream(rules, StreamOf(rules, next), next.timestamp + rules.offset);
    if (!fitsOld && FitsNewTime(rules, tag, next))
      earliest = std::min<int64_t>(earliest, next.timestamp);
  }
  return earliest;
}

void ShiftTimes(RepairRules& rules, uint64_t index, int64_t offset, EditPlan& plan) {
  rules.offset = offset;
  if (!plan.shifts.empty() && plan.shifts.back().index == index) {
    plan.shifts.back().offset = offset;
  } else {
    plan.shifts.push_back({index, offset});
  }
}

// The times from a restart on get an offset so that they go on after the latest time kept; a
// wrap at 2^24 ms goes on exactly 2^24 later. A gap forward that is not too long stays.
void Restart(RepairRules& rules, uint64_t index, const TagRecord& tag, const Window& ahead,
             EditPlan& plan) {
  StreamState& stream = StreamOf(rules, tag);
  int64_t time = tag.timestamp + rules.offset;
  bool backwards = time < (stream.anyKept ? stream.last : rules.lastTime);
  if (!backwards && time - rules.lastTime <= kLongestGapMs) return;
  if (backwards && stream.anyKept && tag.timestamp < kWrap && stream.lastRaw < kWrap) {
    int64_t wrapped = int64_t(tag.timestamp) + kWrap - stream.lastRaw;
    if (wrapped >= 0 && wrapped <= stream.JumpLimit()) {
      ShiftTimes(rules, index, rules.offset + kWrap, plan);
      return;
    }
  }
  int64_t earliest = EarliestAfterRestart(rules, tag, ahead);
  ShiftTimes(rules, index, rules.lastTime + stream.Step() - earliest, plan);
}

// A second recording glued on: its frames wait for their own configurations and a keyframe, and
// its times go on after the first one's.
void StartSegment(RepairRules& rules, uint64_t index, const TagRecord& tag, const Window& ahead,
                  EditPlan& plan) {
  // A stream still waiting for a configuration (its only one was in a broken tag) goes on waiting.
  for (StreamState* stream : {&rules.audio, &rules.video})
    stream->waitingForConfiguration = stream->waitingForConfiguration || stream->hadConfiguration;
  rules.video.waitingForKeyframe = true;
  if (!rules.anyFrame) return;
  int64_t earliest = INT64_MAX;
  if (IsTimedFrame(tag)) earliest = tag.timestamp;
  for (const TagRecord& next : ahead) {
    if (next.segmentStart) break;
    if (IsTimedFrame(next)) earliest = std::min<int64_t>(earliest, next.timestamp);
  }
  if (earliest == INT64_MAX) return;
  int64_t time = earliest + rules.offset;
  if (time >= rules.lastTime && time - rules.lastTime <= kLongestGapMs) return;
  int64_t step = std::max(rules.audio.Step(), rules.video.Step());
  ShiftTimes(rules, index, rules.lastTime + step - earliest, plan);
}

void NoteKept(RepairRules& rules, StreamState& stream, const TagRecord& tag, int64_t time) {
  if (!stream.anyKept) stream.first = time;
  stream.anyKept = true;
  stream.last = time;
  stream.lastRaw = tag.timestamp;
  stream.kept++;
  rules.lastTime = rules.anyFrame ? std::max(rules.lastTime, time) : time;
  rules.anyFrame = true;
}

// Decides one frame; video frames after a bad one wait for the next keyframe.
bool KeepFrame(RepairRules& rules, uint64_t index, const TagRecord& tag, const Window& ahead,
               EditPlan& plan) {
  StreamState& stream = StreamOf(rules, tag);
  bool isVideo = tag.type == kVideoTag;
  int64_t time = tag.timestamp + rules.offset;
  bool outlier = false;
  if (!FitsStream(rules, stream, time)) {
    if (LooksLikeRestart(rules, tag, ahead)) {
      Restart(rules, index, tag, ahead, plan);
      time = tag.timestamp + rules.offset;
    } else {
      outlier = true;
    }
  }
  // Never backwards within a stream, and always a time the output can hold.
  bool timeless = (stream.anyKept && time < stream.last) || time < 0 || time > int64_t(UINT32_MAX);
  bool bad = tag.damaged || outlier || timeless || stream.waitingForConfiguration;
  if (isVideo && stream.waitingForKeyframe) {
    if (bad || !tag.keyframe) return false;
    stream.waitingForKeyframe = false;
  } else if (bad) {
    if (isVideo) stream.waitingForKeyframe = true;
    return false;
  }
  NoteKept(rules, stream, tag, time);
  return true;
}

bool HasMp3FrameHeader(const TagRecord& tag) {
  return tag.dataSize >= 5 && tag.headSize >= 5 && IsMp3FrameHeader(tag.head + 1);
}

void CountMp3(AudioView& view, bool aligned, int direction) {
  (aligned ? view.mp3Aligned : view.mp3Unaligned) += uint64_t(int64_t(direction));
}

// Returns whether the suspect of this view was just found to be a video tag typed audio.
bool FollowAudio(AudioView& view, int64_t videoCodec, uint64_t index, const TagRecord& tag) {
  bool isMp3 = IsMp3Format(tag.codecAsChecked);
  bool aligned = isMp3 && HasMp3FrameHeader(tag);
  if (view.withoutUnalignedMp3 && isMp3 && !aligned) return false;
  if (isMp3) CountMp3(view, aligned, 1);
  int64_t format = tag.codecAsChecked;
  bool readsAsVideo = MayBeTypeFlipped(view.track, format) &&
                      AudioBodyReadsAsVideo(tag.head, tag.headSize, tag.dataSize, videoCodec);
  AudioFormatStep step = NextAudioFormat(view.track, format, readsAsVideo);
  if (step == AudioFormatStep::kSuspect) {
    view.suspect = index;
    view.suspectIsMp3 = isMp3;
    view.suspectAligned = aligned;
  } else if (step == AudioFormatStep::kTypeFlipped) {
    view.typeFlipped[view.suspect] = true;
    if (view.suspectIsMp3) CountMp3(view, view.suspectAligned, -1);
    return true;
  }
  return false;
}

// Whether the next audio tag the output will hold is of the format the stream had before tag.
bool NextAudioFollowsStream(const AudioView& view, const Window& ahead) {
  for (const TagRecord& next : ahead) {
    if (next.type == kAudioTag && IsCopied(next) && !next.encrypted)
      return next.codecAsChecked == view.track.format;
  }
  return false;
}

// Follows each tag an output keeps as the checker will see the output's audio.
void JudgeAudio(AudioJudge& judge, uint64_t index, const TagRecord& tag, bool keep) {
  for (AudioView* view : {&judge.every, &judge.aligned}) view->typeFlipped.push_back(false);
  bool unalignedMp3 = keep && tag.type == kAudioTag && !tag.encrypted &&
                      IsMp3Format(tag.codecAsChecked) && !HasMp3FrameHeader(tag);
  judge.unalignedMp3.push_back(unalignedMp3);
  if (!keep || tag.encrypted) return;
  if (tag.type == kVideoTag) {
    if (judge.videoCodec < 0) judge.videoCodec = tag.codecAsChecked;
    return;
  }
  for (AudioView* view : {&judge.every, &judge.aligned})
    FollowAudio(*view, judge.videoCodec, index, tag);
}

void JudgeKept(RepairRules& rules, uint64_t index, const TagRecord& tag, bool keep,
               const Window& ahead) {
  AudioJudge& judge = rules.judge;
  JudgeAudio(judge, index, tag, keep);
  if (!keep || tag.encrypted || tag.type != kAudioTag) return;
  // A video frame typed audio is missing from the video: the pictures after it wait for the next
  // keyframe (which tags go is decided at the end, this only spares the pictures after it).
  if (judge.every.track.suspectPending && judge.every.suspect == index &&
      NextAudioFollowsStream(judge.every, ahead))
    rules.video.waitingForKeyframe = true;
}

// A configuration that only a broken tag held is not copied: the video waits for one it can copy,
// then for its next keyframe, so that no picture goes out without the configuration it needs.
void NoteBrokenConfiguration(RepairRules& rules, const TagRecord& tag) {
  if (!tag.broken || tag.type != kVideoTag || !tag.configurationRecord) return;
  rules.video.waitingForConfiguration = true;
  rules.video.waitingForKeyframe = true;
}

void CountFrame(EditPlan& plan, const TagRecord& tag, bool kept) {
  if (!tag.frame || !IsMediaTag(tag) || tag.dataSize == 0) return;
  if (kept) {
    plan.framesKept++;
  } else {
    plan.framesLeftOut++;
  }
}

bool IsSuspectIn(const AudioView& view, uint64_t index) {
  return view.track.suspectPending && view.suspect == index;
}

// Whether the end may still leave out a kept tag as a video tag typed audio.
bool IsOpenTag(const AudioJudge& judge, uint64_t index, const TagRecord& tag) {
  return tag.type == kAudioTag &&
         (IsSuspectIn(judge.every, index) || IsSuspectIn(judge.aligned, index));
}

// Adds a kept tag to chunks at time: an open tag in a chunk of its own.
void TallyInChunks(std::vector<TallyChunk>& chunks, const AudioJudge& judge, uint64_t index,
                   const TagRecord& tag, bool open, uint32_t time) {
  if (open) {
    TallyChunk alone;
    alone.openTag = index;
    TallyOutputTag(alone.every, tag, time);
    chunks.push_back(std::move(alone));
    chunks.emplace_back();
    return;
  }
  TallyChunk& chunk = chunks.back();
  TallyOutputTag(chunk.every, tag, time);
  if (!judge.unalignedMp3[index]) TallyOutputTag(chunk.withoutUnalignedMp3, tag, time);
}

// The chunks in order, with the tags the end kept.
void AppendChunks(PartTally& into, const std::vector<TallyChunk>& chunks,
                  const std::vector<bool>& keep, bool unalignedMp3LeftOut, uint32_t timeBase) {
  for (const TallyChunk& chunk : chunks) {
    if (chunk.openTag != UINT64_MAX) {
      if (keep[chunk.openTag]) AppendTally(into, chunk.every, timeBase);
    } else {
      AppendTally(into, unalignedMp3LeftOut ? chunk.withoutUnalignedMp3 : chunk.every, timeBase);
    }
  }
}

// Adds a kept tag to the chunks, at the time the output gives it.
void TallyKept(RepairRules& rules, uint64_t index, const TagRecord& tag) {
  if (rules.tallyLost) return;
  uint32_t time = PartTimestamp(PartPlan(), tag.timestamp, rules.offset);
  bool open = IsOpenTag(rules.judge, index, tag);
  if (open && ++rules.openTags > kMostOpenTags) {
    rules.tallyLost = true;
    std::vector<TallyChunk>().swap(rules.chunks);
    return;
  }
  TallyInChunks(rules.chunks, rules.judge, index, tag, open, time);
}

void NoteForRepair(RepairRules& rules, const TagRecord& tag, const Window& ahead, EditPlan& plan) {
  uint64_t index = rules.count++;
  if (index == 0) rules.firstOffset = tag.offset;
  if (tag.segmentStart) StartSegment(rules, index, tag, ahead, plan);
  // What lay between is lost: the video goes on at its next keyframe.
  if (tag.resumed) rules.video.waitingForKeyframe = true;
  NoteBrokenConfiguration(rules, tag);
  bool keep = false;
  if (IsCopied(tag)) {
    StreamState& stream = StreamOf(rules, tag);
    if (tag.frame) {
      keep = KeepFrame(rules, index, tag, ahead, plan);
    } else if (tag.configuration) {
      // Configurations always go along.
      keep = true;
      stream.hadConfiguration = true;
      // A sequence end holds nothing the frames after it could be decoded with.
      if (tag.configurationRecord) stream.waitingForConfiguration = false;
    } else {
      keep = !stream.waitingForKeyframe;  // a command frame goes with the pictures around it
    }
  }
  plan.keep.push_back(keep);
  CountFrame(plan, tag, keep);
  JudgeKept(rules, index, tag, keep, ahead);
  if (keep) TallyKept(rules, index, tag);
}

// Only audio frames go here (MP3 and the formats a video tag's first byte reads as have no
// configuration tags), so each one was counted kept.
void LeaveOutAfterAll(EditPlan& plan, uint64_t index) {
  if (!plan.keep[index]) return;
  plan.keep[index] = false;
  plan.framesKept--;
  plan.framesLeftOut++;
}

// With the whole stream seen: the video tags typed audio go, and the MP3 tags without a frame
// header when the stream is one that aligns frames with tags (in either version of the output,
// so that the output holds none the checker could count).
// Returns whether the MP3 tags without a frame header went.
bool LeaveOutJudgedAudio(const AudioJudge& judge, uint64_t count, EditPlan& plan) {
  bool withoutUnaligned =
      UnalignedMp3TagsAreDamage(judge.aligned.mp3Aligned, judge.aligned.mp3Unaligned) ||
      UnalignedMp3TagsAreDamage(judge.every.mp3Aligned, judge.every.mp3Unaligned);
  const AudioView& view = withoutUnaligned ? judge.aligned : judge.every;
  for (uint64_t index = 0; index < count; index++) {
    if (view.typeFlipped[index] || (withoutUnaligned && judge.unalignedMp3[index]))
      LeaveOutAfterAll(plan, index);
  }
  return withoutUnaligned;
}

void FinishRepair(RepairRules& rules, EditPlan& plan) {
  rules.unalignedMp3LeftOut = LeaveOutJudgedAudio(rules.judge, rules.count, plan);
  if (plan.framesKept == 0) return;
  PartPlan whole;
  whole.begin = 0;
  whole.end = rules.count;
  whole.beginOffset = rules.firstOffset;
  // The open tags the end kept go in at their places.
  AppendChunks(whole.tally, rules.chunks, plan.keep, rules.unalignedMp3LeftOut, 0);
  plan.tallied = !rules.tallyLost;
  plan.parts.push_back(std::move(whole));
}

// Feeds the rules each tag with the few after it, pulled one by one from next.
template <typename Next>
void RunRepair(EditPlan& plan, Next next) {
  RepairRules rules;
  rules.judge.aligned.withoutUnalignedMp3 = true;
  Window ahead;
  TagRecord tag;
  bool more = true;
  auto pull = [&] {
    if (more && next(&tag)) {
      ahead.push_back(tag);
    } else {
      more = false;
    }
  };
  while (more && ahead.size() <= kLookAhead) pull();
  while (!ahead.empty()) {
    TagRecord current = ahead.front();
    ahead.pop_front();
    NoteForRepair(rules, current, ahead, plan);
    pull();
  }
  FinishRepair(rules, plan);
}

// ---- split ----

// Where a part may begin, what it takes along from before, and what lies before it.
struct CutPoint {
  uint64_t index = 0;
  uint64_t offset = 0;
  uint32_t timestamp = 0;
  uint64_t bytesBefore = 0;        // output bytes of the kept tags before index
  uint64_t keyframesBefore = 0;    // video keyframes before index
  std::vector<TagRecord> leading;  // the latest video and audio configurations before index
  // The smallest frame time from here to the next cut point: the time base of a part from here.
  uint32_t earliestAfter = UINT32_MAX;
  // The tags from here to the next cut point, at their times in the input, in chunks as repair
  // keeps them: the audio rules decide some tags' fate only at the end.
  std::vector<TallyChunk> chunks;
};

// The cut points of one kind, gathered while the walk goes by: a few hundred bytes per keyframe.
// The parts are chosen at the end, when the whole length is known.
struct CutList {
  bool video = true;  // cut at video keyframes, or at audio frames
  std::vector<CutPoint> points;
};

struct SplitRules {
  SplitLimit limit;
  CutPoint running;  // the totals up to the tag being looked at
  TagRecord videoConfiguration;
  TagRecord audioConfiguration;
  bool hasVideoConfiguration = false;
  bool hasAudioConfiguration = false;
  bool anyVideoFrame = false;
  uint32_t lastTimestamp = 0;
  CutList byVideo;
  CutList byAudio;
  AudioJudge judge;  // the parts are kept clear of the audio rules as repair's output is
  size_t openTags = 0;
  bool tallyLost = false;
};

// Audio frames are cut points only while no video is seen; of them one is kept per this share of
// the limit, so that an hour of audio needs no list of every frame.
constexpr uint64_t kAudioCutsPerLimit = 256;

uint64_t Measure(const CutPoint& start, const CutPoint& end, SplitUnit unit) {
  if (unit == SplitUnit::kMilliseconds)
    return end.timestamp > start.timestamp ? end.timestamp - start.timestamp : 0;
  uint64_t leadingBytes = 0;
  for (const TagRecord& tag : start.leading) leadingBytes += OutputTagSize(tag);
  uint64_t keyframes = end.keyframesBefore - start.keyframesBefore;
  return FlvHeaderSize() + MetaDataTagSizeFor(keyframes) + leadingBytes + end.bytesBefore -
         start.bytesBefore;
}

// Where a cut point lies along the measure: its time, or the output bytes before it.
int64_t Position(const CutPoint& point, SplitUnit unit) {
  return unit == SplitUnit::kMilliseconds ? int64_t(point.timestamp) : int64_t(point.bytesBefore);
}

bool IsCutPointFor(const CutList& cuts, const TagRecord& tag) {
  return IsCopied(tag) && tag.frame && tag.keyframe &&
         tag.type == (cuts.video ? kVideoTag : kAudioTag);
}

void AddCutPoint(CutList& cuts, const CutPoint& point, const SplitLimit& limit) {
  if (!cuts.video && !cuts.points.empty()) {
    uint64_t since =
        uint64_t(Position(point, limit.unit) - Position(cuts.points.back(), limit.unit));
    if (since < limit.amount / kAudioCutsPerLimit) return;
  }
  cuts.points.push_back(point);
  cuts.points.back().earliestAfter = UINT32_MAX;
  cuts.points.back().chunks.assign(1, TallyChunk());
}

// Past too many open tags no cut point keeps a tally, as in repair.
void LoseSplitTally(SplitRules& rules) {
  rules.tallyLost = true;
  for (CutList* cuts : {&rules.byVideo, &rules.byAudio}) {
    for (CutPoint& point : cuts->points) std::vector<TallyChunk>().swap(point.chunks);
  }
}

void NoteForSplit(SplitRules& rules, uint64_t index, const TagRecord& tag, EditPlan& plan) {
  bool keep = IsCopied(tag);
  plan.keep.push_back(keep);
  CountFrame(plan, tag, keep);
  JudgeAudio(rules.judge, index, tag, keep);
  bool open = keep && IsOpenTag(rules.judge, index, tag);
  if (open && !rules.tallyLost && ++rules.openTags > kMostOpenTags) LoseSplitTally(rules);
  CutPoint& running = rules.running;
  running.index = index;
  running.offset = tag.offset;
  running.timestamp = tag.timestamp;
  for (CutList* cuts : {&rules.byVideo, &rules.byAudio}) {
    if (!cuts->video && rules.anyVideoFrame) continue;
    // The first video keyframe is no cut point: what comes before it (configurations, a few
    // audio frames) would make a part without a picture.
    bool firstKeyframe = cuts->video && !rules.anyVideoFrame;
    if (index == 0 || (IsCutPointFor(*cuts, tag) && !firstKeyframe))
      AddCutPoint(*cuts, running, rules.limit);
    if (keep && tag.frame)
      cuts->points.back().earliestAfter =
          std::min(cuts->points.back().earliestAfter, tag.timestamp);
    if (keep && !rules.tallyLost)
      TallyInChunks(cuts->points.back().chunks, rules.judge, index, tag, open, tag.timestamp);
  }
  rules.lastTimestamp = tag.timestamp;
  if (!keep) return;
  if (tag.type == kVideoTag && tag.frame && !rules.anyVideoFrame) {
    rules.anyVideoFrame = true;
    std::vector<CutPoint>().swap(rules.byAudio.points);  // video decides the cuts from now on
  }
  running.bytesBefore += OutputTagSize(tag);
  if (tag.type == kVideoTag && tag.keyframe) running.keyframesBefore++;
  if (tag.configuration) {
    (tag.type == kVideoTag ? rules.videoConfiguration : rules.audioConfiguration) = tag;
    (tag.type == kVideoTag ? rules.hasVideoConfiguration : rules.hasAudioConfiguration) = true;
    running.leading.clear();
    if (rules.hasVideoConfiguration) running.leading.push_back(rules.videoConfiguration);
    if (rules.hasAudioConfiguration) running.leading.push_back(rules.audioConfiguration);
  }
}

// The cut points and the end after the last tag, numbered 0 to size(): the end is size().
struct CutLine {
  const std::vector<CutPoint>& points;
  const CutPoint& end;
  const SplitLimit& limit;
  const std::vector<bool>& keep;
  bool unalignedMp3LeftOut;

  size_t size() const { return points.size(); }
  const CutPoint& At(size_t i) const { return i < points.size() ? points[i] : end; }
  bool Fits(size_t from, size_t to) const {
    return Measure(At(from), At(to), limit.unit) <= limit.amount;
  }
};

// For each cut point, the furthest one a part from it may reach within the limit (the next one
// when even that is over: one big GOP is a part of its own), and the fewest parts from it to the
// end.
struct Reach {
  std::vector<size_t> furthest;
  std::vector<size_t> fewestParts;
};

Reach ReachOf(const CutLine& line) {
  size_t count = line.size();
  Reach reach;
  reach.furthest.resize(count);
  reach.fewestParts.resize(count + 1, 0);
  size_t to = 1;
  for (size_t from = 0; from < count; from++) {
    to = std::max(to, from + 1);
    while (to < count && line.Fits(from, to + 1)) to++;
    reach.furthest[from] = to;
  }
  for (size_t from = count; from-- > 0;)
    reach.fewestParts[from] = 1 + reach.fewestParts[reach.furthest[from]];
  return reach;
}

PartPlan PartBetween(const CutLine& line, size_t from, size_t to) {
  PartPlan part;
  part.begin = line.At(from).index;
  part.end = line.At(to).index;
  part.beginOffset = line.At(from).offset;
  part.leading = line.At(from).leading;
  uint32_t earliest = UINT32_MAX;
  for (size_t i = from; i < to; i++) earliest = std::min(earliest, line.points[i].earliestAfter);
  part.timeBase = earliest == UINT32_MAX ? 0 : earliest;
  for (const TagRecord& tag : part.leading) TallyOutputTag(part.tally, tag, 0);
  for (size_t i = from; i < to; i++)
    AppendChunks(part.tally, line.points[i].chunks, line.keep, line.unalignedMp3LeftOut,
                 part.timeBase);
  return part;
}

// Of the cut points a part from `from` may end at, with the rest still done in the parts - 1
// after it, the one nearest to an even share (one in parts) of what remains.
size_t EvenCut(const CutLine& line, const Reach& reach, size_t from, size_t parts) {
  SplitUnit unit = line.limit.unit;
  int64_t start = Position(line.At(from), unit);
  int64_t target = start + (Position(line.end, unit) - start) / int64_t(parts);
  size_t best = reach.furthest[from];
  for (size_t to = from + 1; to <= reach.furthest[from] && to < line.size(); to++) {
    if (reach.fewestParts[to] > parts - 1) continue;
    if (std::llabs(Position(line.At(to), unit) - target) <
        std::llabs(Position(line.At(best), unit) - target))
      best = to;
  }
  return best;
}

// As few parts as the limit allows, and as even as the cut points allow: each cut at the cut
// point that best divides the rest by the parts still to come.
std::vector<PartPlan> EvenParts(const CutLine& line) {
  Reach reach = ReachOf(line);
  std::vector<PartPlan> parts;
  size_t from = 0;
  size_t left = reach.fewestParts[0];
  while (from < line.size()) {
    size_t to = left <= 1 ? line.size() : EvenCut(line, reach, from, left);
    parts.push_back(PartBetween(line, from, to));
    from = to;
    if (left > 1) left--;
  }
  return parts;
}

void FinishSplit(SplitRules& rules, uint64_t count, EditPlan& plan) {
  bool unalignedMp3LeftOut = LeaveOutJudgedAudio(rules.judge, count, plan);
  if (plan.framesKept == 0) return;
  CutList& cuts = rules.anyVideoFrame ? rules.byVideo : rules.byAudio;
  CutPoint end = rules.running;
  end.index = count;
  end.timestamp = rules.lastTimestamp;
  plan.parts = EvenParts(CutLine{cuts.points, end, rules.limit, plan.keep, unalignedMp3LeftOut});
  plan.tallied = !rules.tallyLost;
}

SplitRules StartSplit(SplitLimit limit) {
  SplitRules rules;
  rules.limit = limit;
  rules.byAudio.video = false;
  return rules;
}

}  // namespace

EditPlan PlanRepair(const TagList& list) {
  EditPlan plan;
  size_t at = 0;
  RunRepair(plan, [&](TagRecord* tag) {
    if (at == list.tags.size()) return false;
    *tag = list.tags[at++];
    return true;
  });
  plan.end = list.end;
  plan.resumes = list.resumes;
  plan.bytesUnreadable = list.bytesUnreadable;
  return plan;
}

EditPlan PlanRepair(const ByteSource& source) {
  EditPlan plan;
  TagCursor cursor;
  if (StartTagCursor(cursor, source, true, true)) {
    RunRepair(plan, [&](TagRecord* tag) { return NextTagRecord(cursor, tag); });
  }
  plan.end = cursor.end;
  plan.resumes = std::move(cursor.found);
  plan.bytesUnreadable = cursor.bytesUnreadable;
  return plan;
}

EditPlan PlanSplit(const TagList& list, SplitLimit limit) {
  EditPlan plan;
  SplitRules rules = StartSplit(limit);
  for (size_t i = 0; i < list.tags.size(); i++) NoteForSplit(rules, i, list.tags[i], plan);
  FinishSplit(rules, list.tags.size(), plan);
  plan.end = list.end;
  return plan;
}

EditPlan PlanSplit(const ByteSource& source, SplitLimit limit) {
  EditPlan plan;
  TagCursor cursor;
  if (StartTagCursor(cursor, source, true)) {
    SplitRules rules = StartSplit(limit);
    TagRecord tag;
    uint64_t index = 0;
    while (NextTagRecord(cursor, &tag)) NoteForSplit(rules, index++, tag, plan);
    FinishSplit(rules, index, plan);
  }
  plan.end = cursor.end;
  return plan;
}
