// What goes into each output file: rules fed one tag at a time, for repair and for split, so
// that planning a file of any length takes little memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tag_list.h"

// One output file: the tags numbered [begin, end) that the plan keeps, after the configurations
// in force where it begins, with timeBase taken off every timestamp.
struct PartPlan {
  uint64_t begin = 0;
  uint64_t end = 0;
  uint64_t beginOffset = 0;        // where tag begin starts in the input
  std::vector<TagRecord> leading;  // configuration tags from before begin, written first at time 0
  uint32_t timeBase = 0;
};

struct EditPlan {
  std::vector<bool> keep;  // one flag per tag, in the file's order
  std::vector<PartPlan> parts;
  uint64_t framesKept = 0;
  uint64_t framesLeftOut = 0;  // damaged, out of order, or depending on such a frame
  TagWalkEnd end = TagWalkEnd::kComplete;
};

// Keeps every whole tag before damage to the framing; leaves out damaged frames and frames whose
// time runs backwards, and in the video the frames after them up to the next sound keyframe.
// Script tags are left out: the output gets a fresh onMetaData. No part when no frame is left.
EditPlan PlanRepair(const ByteSource& source);
EditPlan PlanRepair(const TagList& list);

enum class SplitUnit { kBytes, kMilliseconds };

struct SplitLimit {
  SplitUnit unit = SplitUnit::kBytes;
  uint64_t amount = 0;
};

// Cuts at video keyframes (at audio frames when there is no video) so that every part stays
// within the limit where the cut points allow it; a stretch between two cut points larger than
// the limit becomes a part of its own. Every media tag is kept.
EditPlan PlanSplit(const ByteSource& source, SplitLimit limit);
EditPlan PlanSplit(const TagList& list, SplitLimit limit);

// The size of a tag in the output: header, body and its PreviousTagSize.
inline uint64_t OutputTagSize(const TagRecord& tag) { return 11 + uint64_t(tag.dataSize) + 4; }
