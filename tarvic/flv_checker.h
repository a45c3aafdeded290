// The FLV walk and its verdict: what is wrong with a file, and the exit code that says so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "amf0.h"
#include "byte_source.h"
#include "findings.h"

struct Finding {
  uint64_t offset = 0;
  FindingKind kind = FindingKind::kStreamSummary;
  std::string message;
};

struct StreamSummary {
  uint64_t tags = 0;
  uint64_t timedTags = 0;  // frames, without codec configuration and sequence ends
  uint32_t previousTimestamp = 0;
  uint32_t firstTimestamp = 0;
  uint32_t minTimestamp = 0;
  uint32_t maxTimestamp = 0;
  int64_t maxPresentation =
      0;  // the latest decode time plus composition offset: where the stream ends
  // The last few intervals between frames, round by frame count: the last frame lasts about the
  // longest of them.
  static constexpr size_t kRecentIntervals = 4;
  uint32_t recentIntervals[kRecentIntervals] = {};
  int64_t codec = -1;
  bool codecChanged = false;
  bool backwards = false;
  uint64_t keyframes = 0;
};

struct CheckOptions {
  int durationMarginSeconds = 2;
};

struct CheckResult {
  int exitCode = kExitSound;
  uint64_t fileSize = 0;
  std::vector<Finding> findings;  // bounded; the rest are only counted
  uint64_t findingsLeftOut = 0;
  StreamSummary audio;
  StreamSummary video;
  uint64_t scriptTags = 0;
  bool hasMetaData = false;
  MetaData meta;
};

constexpr size_t kScriptBodyLimit = 1 << 20;
constexpr int kFindingsPerKind = 5;

// Walks the file once, in order: the tag structure through flv_tags.h, the frames of H.264 and
// HEVC video through frame_walk.h, then the checks that need the whole stream.
CheckResult CheckFlv(const ByteSource& source, const CheckOptions& options);
// The same through reader, whose buffer a caller that checks many files keeps from one to the next.
CheckResult CheckFlv(const ByteSource& source, const CheckOptions& options, BufferedReader* reader);
