// The repair and split rules: which tags each output file gets, decided tag by tag.
#include "edit_plan.h"

#include <algorithm>

#include "flv_writer.h"

namespace {

bool IsCopied(const TagRecord& tag) { return IsMediaTag(tag) && tag.dataSize > 0; }

// ---- repair ----

// The state of one stream while repair walks it.
struct StreamState {
  bool anyKept = false;
  uint32_t lastTimestamp = 0;
  bool waitingForKeyframe = false;
};

// Decides one frame of a stream; video frames after a bad one wait for the next keyframe.
bool KeepFrame(const TagRecord& tag, StreamState& stream, bool isVideo) {
  bool backwards = stream.anyKept && tag.timestamp < stream.lastTimestamp;
  bool bad = tag.damaged || backwards;
  if (isVideo && stream.waitingForKeyframe) {
    if (bad || !tag.keyframe) return false;
    stream.waitingForKeyframe = false;
  } else if (bad) {
    if (isVideo) stream.waitingForKeyframe = true;
    return false;
  }
  stream.anyKept = true;
  stream.lastTimestamp = tag.timestamp;
  return true;
}

struct RepairRules {
  StreamState audio;
  StreamState video;
  uint64_t firstOffset = 0;
  uint64_t count = 0;
};

void CountFrame(EditPlan& plan, const TagRecord& tag, bool kept) {
  if (!tag.frame || !IsCopied(tag)) return;
  if (kept) {
    plan.framesKept++;
  } else {
    plan.framesLeftOut++;
  }
}

void NoteForRepair(RepairRules& rules, const TagRecord& tag, EditPlan& plan) {
  if (rules.count++ == 0) rules.firstOffset = tag.offset;
  bool keep = false;
  if (IsCopied(tag)) {
    bool isVideo = tag.type == kVideoTag;
    StreamState& stream = isVideo ? rules.video : rules.audio;
    // Configurations always go along; a command frame goes with the pictures around it.
    keep = tag.frame ? KeepFrame(tag, stream, isVideo)
                     : tag.configuration || !stream.waitingForKeyframe;
  }
  plan.keep.push_back(keep);
  CountFrame(plan, tag, keep);
}

void FinishRepair(const RepairRules& rules, EditPlan& plan) {
  if (plan.framesKept == 0) return;
  PartPlan whole;
  whole.begin = 0;
  whole.end = rules.count;
  whole.beginOffset = rules.firstOffset;
  plan.parts.push_back(whole);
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
};

// One greedy run over the cut points of one kind: a part grows cut point by cut point while it
// stays within the limit. The smallest frame time of the frames since start and since fitting
// become the parts' time bases.
struct Greedy {
  bool video = true;  // cut at video keyframes, or at audio frames
  bool started = false;
  CutPoint start;
  CutPoint fitting;
  uint32_t minBeforeFitting = UINT32_MAX;
  uint32_t minAfterFitting = UINT32_MAX;
  std::vector<PartPlan> parts;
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
  Greedy byVideo;
  Greedy byAudio;
};

uint64_t Measure(const CutPoint& start, const CutPoint& end, SplitUnit unit) {
  if (unit == SplitUnit::kMilliseconds)
    return end.timestamp > start.timestamp ? end.timestamp - start.timestamp : 0;
  uint64_t leadingBytes = 0;
  for (const TagRecord& tag : start.leading) leadingBytes += OutputTagSize(tag);
  uint64_t keyframes = end.keyframesBefore - start.keyframesBefore;
  return FlvHeaderSize() + MetaDataTagSizeFor(keyframes) + leadingBytes + end.bytesBefore -
         start.bytesBefore;
}

void EmitPart(Greedy& greedy, const CutPoint& from, const CutPoint& to, uint32_t minTimestamp) {
  PartPlan part;
  part.begin = from.index;
  part.end = to.index;
  part.beginOffset = from.offset;
  part.leading = from.leading;
  part.timeBase = minTimestamp == UINT32_MAX ? 0 : minTimestamp;
  greedy.parts.push_back(part);
}

void Consider(Greedy& greedy, const CutPoint& point, const SplitLimit& limit) {
  if (!greedy.started) {
    greedy.started = true;
    greedy.start = greedy.fitting = point;
    return;
  }
  if (Measure(greedy.start, point, limit.unit) > limit.amount) {
    if (greedy.fitting.index > greedy.start.index) {
      EmitPart(greedy, greedy.start, greedy.fitting, greedy.minBeforeFitting);
      greedy.start = greedy.fitting;
      greedy.minBeforeFitting = UINT32_MAX;
    }
    if (Measure(greedy.start, point, limit.unit) > limit.amount) {
      // One stretch between two cut points is over the limit on its own.
      EmitPart(greedy, greedy.start, point,
               std::min(greedy.minBeforeFitting, greedy.minAfterFitting));
      greedy.start = point;
      greedy.minBeforeFitting = greedy.minAfterFitting = UINT32_MAX;
    }
  }
  greedy.fitting = point;
  greedy.minBeforeFitting = std::min(greedy.minBeforeFitting, greedy.minAfterFitting);
  greedy.minAfterFitting = UINT32_MAX;
}

bool IsCutPointFor(const Greedy& greedy, const TagRecord& tag) {
  return IsCopied(tag) && tag.frame && tag.keyframe &&
         tag.type == (greedy.video ? kVideoTag : kAudioTag);
}

void NoteForSplit(SplitRules& rules, uint64_t index, const TagRecord& tag, EditPlan& plan) {
  bool keep = IsCopied(tag);
  plan.keep.push_back(keep);
  CountFrame(plan, tag, keep);
  CutPoint& running = rules.running;
  running.index = index;
  running.offset = tag.offset;
  running.timestamp = tag.timestamp;
  for (Greedy* greedy : {&rules.byVideo, &rules.byAudio}) {
    if (index == 0 || IsCutPointFor(*greedy, tag)) Consider(*greedy, running, rules.limit);
    if (keep && tag.frame)
      greedy->minAfterFitting = std::min(greedy->minAfterFitting, tag.timestamp);
  }
  rules.lastTimestamp = tag.timestamp;
  if (!keep) return;
  if (tag.type == kVideoTag && tag.frame) rules.anyVideoFrame = true;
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

void FinishSplit(SplitRules& rules, uint64_t count, EditPlan& plan) {
  if (plan.framesKept == 0) return;
  Greedy& greedy = rules.anyVideoFrame ? rules.byVideo : rules.byAudio;
  CutPoint end = rules.running;
  end.index = count;
  end.timestamp = rules.lastTimestamp;
  // The end as a cut point closes what would not fit, then the rest is the last part.
  Consider(greedy, end, rules.limit);
  if (greedy.start.index < count) EmitPart(greedy, greedy.start, end, greedy.minBeforeFitting);
  plan.parts = std::move(greedy.parts);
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
  RepairRules rules;
  for (const TagRecord& tag : list.tags) NoteForRepair(rules, tag, plan);
  FinishRepair(rules, plan);
  plan.end = list.end;
  return plan;
}

EditPlan PlanRepair(const ByteSource& source) {
  EditPlan plan;
  TagCursor cursor;
  if (StartTagCursor(cursor, source, true)) {
    RepairRules rules;
    TagRecord tag;
    while (NextTagRecord(cursor, &tag)) NoteForRepair(rules, tag, plan);
    FinishRepair(rules, plan);
  }
  plan.end = cursor.end;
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
