// The repair and split rules: which tags each output file gets.
#include "edit_plan.h"

#include <algorithm>

#include "flv_writer.h"

namespace {

bool IsCopied(const TagRecord& tag) { return IsMediaTag(tag) && tag.dataSize > 0; }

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

void CountFrames(const TagList& list, EditPlan& plan) {
  for (size_t i = 0; i < list.tags.size(); i++) {
    if (!list.tags[i].frame || !IsCopied(list.tags[i])) continue;
    if (plan.keep[i]) {
      plan.framesKept++;
    } else {
      plan.framesLeftOut++;
    }
  }
}

// Where a part may begin, with what it takes along from before and what lies before it.
struct CutPoint {
  size_t index;
  uint32_t timestamp;
  uint64_t bytesBefore;      // output bytes of the kept tags before index
  uint64_t keyframesBefore;  // video keyframes before index
  size_t audioConfiguration;  // the latest before index, or SIZE_MAX
  size_t videoConfiguration;
};

constexpr size_t kNone = static_cast<size_t>(-1);

bool HasVideoFrames(const TagList& list) {
  for (const TagRecord& tag : list.tags) {
    if (tag.type == kVideoTag && tag.frame && tag.dataSize > 0) return true;
  }
  return false;
}

bool IsCutPoint(const TagRecord& tag, bool video) {
  if (!IsCopied(tag) || !tag.frame || !tag.keyframe) return false;
  return tag.type == (video ? kVideoTag : kAudioTag);
}

// The start, every keyframe (or audio frame), and the end, with running totals at each.
std::vector<CutPoint> FindCutPoints(const TagList& list, const std::vector<bool>& keep) {
  bool video = HasVideoFrames(list);
  std::vector<CutPoint> points;
  CutPoint running{0, 0, 0, 0, kNone, kNone};
  for (size_t i = 0; i < list.tags.size(); i++) {
    const TagRecord& tag = list.tags[i];
    if (i == 0 || IsCutPoint(tag, video)) {
      running.index = i;
      running.timestamp = tag.timestamp;
      if (points.empty() || points.back().index != i) points.push_back(running);
    }
    if (!keep[i]) continue;
    running.bytesBefore += OutputTagSize(tag);
    if (tag.type == kVideoTag && tag.keyframe) running.keyframesBefore++;
    if (tag.configuration && tag.type == kAudioTag) running.audioConfiguration = i;
    if (tag.configuration && tag.type == kVideoTag) running.videoConfiguration = i;
  }
  running.index = list.tags.size();
  running.timestamp = list.tags.empty() ? 0 : list.tags.back().timestamp;
  points.push_back(running);
  return points;
}

std::vector<size_t> LeadingConfigurations(const TagList& list, const CutPoint& start) {
  std::vector<size_t> leading;
  for (size_t index : {start.videoConfiguration, start.audioConfiguration}) {
    if (index != kNone && index < start.index && list.tags[index].dataSize > 0) leading.push_back(index);
  }
  return leading;
}

// How much a part from start to end measures in the limit's unit.
uint64_t Measure(const TagList& list, const CutPoint& start, const CutPoint& end, SplitUnit unit) {
  if (unit == SplitUnit::kMilliseconds) {
    return end.timestamp > start.timestamp ? end.timestamp - start.timestamp : 0;
  }
  uint64_t leadingBytes = 0;
  for (size_t index : LeadingConfigurations(list, start)) leadingBytes += OutputTagSize(list.tags[index]);
  uint64_t keyframes = end.keyframesBefore - start.keyframesBefore;
  return FlvHeaderSize() + MetaDataTagSizeFor(keyframes) + leadingBytes + end.bytesBefore - start.bytesBefore;
}

PartPlan MakePart(const TagList& list, const std::vector<bool>& keep, const CutPoint& start, const CutPoint& end) {
  PartPlan part;
  part.begin = start.index;
  part.end = end.index;
  part.leading = LeadingConfigurations(list, start);
  uint32_t base = UINT32_MAX;
  for (size_t i = part.begin; i < part.end; i++) {
    if (keep[i] && list.tags[i].frame) base = std::min(base, list.tags[i].timestamp);
  }
  part.timeBase = base == UINT32_MAX ? 0 : base;
  return part;
}

}  // namespace

EditPlan PlanRepair(const TagList& list) {
  EditPlan plan;
  plan.keep.assign(list.tags.size(), false);
  StreamState audio;
  StreamState video;
  for (size_t i = 0; i < list.tags.size(); i++) {
    const TagRecord& tag = list.tags[i];
    if (!IsCopied(tag)) continue;
    bool isVideo = tag.type == kVideoTag;
    StreamState& stream = isVideo ? video : audio;
    if (!tag.frame) {
      // Configurations always go along; a command frame goes with the pictures around it.
      plan.keep[i] = tag.configuration || !stream.waitingForKeyframe;
      continue;
    }
    plan.keep[i] = KeepFrame(tag, stream, isVideo);
  }
  CountFrames(list, plan);
  if (plan.framesKept > 0) {
    PartPlan whole;
    whole.begin = 0;
    whole.end = list.tags.size();
    plan.parts.push_back(whole);
  }
  return plan;
}

EditPlan PlanSplit(const TagList& list, SplitLimit limit) {
  EditPlan plan;
  plan.keep.resize(list.tags.size());
  for (size_t i = 0; i < list.tags.size(); i++) plan.keep[i] = IsCopied(list.tags[i]);
  CountFrames(list, plan);
  if (plan.framesKept == 0) return plan;
  std::vector<CutPoint> points = FindCutPoints(list, plan.keep);
  // Greedy: a part grows cut point by cut point while it stays within the limit.
  size_t start = 0;
  size_t fitting = 0;
  for (size_t next = 1; next < points.size(); next++) {
    if (Measure(list, points[start], points[next], limit.unit) <= limit.amount) {
      fitting = next;
      continue;
    }
    if (fitting > start) {
      plan.parts.push_back(MakePart(list, plan.keep, points[start], points[fitting]));
      start = fitting;
    }
    if (Measure(list, points[start], points[next], limit.unit) > limit.amount) {
      // One stretch between two cut points is over the limit on its own.
      plan.parts.push_back(MakePart(list, plan.keep, points[start], points[next]));
      start = next;
    }
    fitting = next;
  }
  if (start + 1 < points.size()) plan.parts.push_back(MakePart(list, plan.keep, points[start], points.back()));
  return plan;
}
