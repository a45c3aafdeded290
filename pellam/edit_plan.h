// What goes into each output file: rules fed one tag at a time, for repair and for split, so
// that planning a file of any length takes little memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tag_list.h"

// The frames of one stream in an output, in the output's milliseconds.
struct StreamTally {
  uint64_t frames = 0;
  uint32_t first = 0;
  uint32_t last = 0;
  int64_t lastPresentation = 0;  // the latest decode time plus composition offset
  int codec = -1;                // of the first frame, -1 for an extended video header
};

// Running totals of the tags an output holds, gathered while planning, so that its metadata is
// known without reading its stretch of the input again. Keyframe offsets count from the first
// tag tallied.
struct PartTally {
  bool hasAudio = false;
  bool hasVideo = false;
  StreamTally audio;
  StreamTally video;
  uint64_t tagBytes = 0;
  std::vector<uint64_t> keyframeOffsets;
  std::vector<uint32_t> keyframeTimes;  // ms
};

// One output file: the tags numbered [begin, end) that the plan keeps, after the configurations
// in force where it begins, with timeBase taken off every timestamp.
struct PartPlan {
  uint64_t begin = 0;
  uint64_t end = 0;
  uint64_t beginOffset = 0;        // where tag begin starts in the input
  std::vector<TagRecord> leading;  // configuration tags from before begin, written first at time 0
  uint32_t timeBase = 0;
  PartTally tally;  // of every tag it holds, when the plan's tallied is set
};

// From tag index on, offset is added to every timestamp (repair's unwrapping of restarts).
struct TimeShift {
  uint64_t index = 0;
  int64_t offset = 0;
};

struct EditPlan {
  std::vector<bool> keep;  // one flag per tag, in the file's order
  std::vector<PartPlan> parts;
  uint64_t framesKept = 0;
  // Damaged, broken, passed over by a resynchronisation, out of time, or depending on such a frame.
  uint64_t framesLeftOut = 0;
  uint64_t bytesUnreadable = 0;      // bytes in no tag at all
  std::vector<ResumePoint> resumes;  // where the walk went on after breaks in the framing
  std::vector<TimeShift> shifts;     // in the order of index
  TagWalkEnd end = TagWalkEnd::kComplete;
  // Every part's tally holds its tags. Not set when planning kept too many tags whose fate was
  // open until the end; the metadata then comes from a walk over the stretch.
  bool tallied = false;
};

// Keeps every whole tag; after a break in the framing goes on where the tags can be found again.
// Leaves out damaged and broken frames and frames whose time jumped (an outlier), and in the
// video the frames after them up to the next sound keyframe; times that restart or wrap get an
// offset so that they go on forward. Script tags are left out: the output gets a fresh
// onMetaData. No part when no frame is left.
EditPlan PlanRepair(const ByteSource& source);
EditPlan PlanRepair(const TagList& list);

enum class SplitUnit { kBytes, kMilliseconds };

struct SplitLimit {
  SplitUnit unit = SplitUnit::kBytes;
  uint64_t amount = 0;
};

// Cuts at video keyframes (at audio frames when there is no video) into the fewest parts that
// stay within the limit where the cut points allow it, each cut at the cut point nearest to an
// even share of the rest, so that the parts are of even length or size; a stretch between two
// cut points larger than the limit becomes a part of its own. Every media tag is kept but the
// audio tags repair leaves out for the checker's rules judged against the stream around a tag.
EditPlan PlanSplit(const ByteSource& source, SplitLimit limit);
EditPlan PlanSplit(const TagList& list, SplitLimit limit);

// The size of a tag in the output: header, body and its PreviousTagSize.
inline uint64_t OutputTagSize(const TagRecord& tag) { return 11 + uint64_t(tag.dataSize) + 4; }
