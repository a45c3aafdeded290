// The FLV walk and its verdict: what is wrong with a file, and the exit code that says so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "amf0.h"
#include "byte_source.h"

enum ExitCode : int {
  kExitSound = 0,
  kExitNotFlv = 1,
  kExitTruncated = 2,
  kExitDamaged = 3,
  kExitIncomplete = 4,
  kExitNoMedia = 5,
  kExitBackwards = 6,
  kExitUnjudged = -1,
  kExitUsage = -2,
  kExitInUse = -3,
};

enum class Severity { kInfo, kWarning, kError };

enum class FindingKind {
  kFileTooShort,
  kNoSignature,
  kBadVersion,
  kDataOffsetOutside,
  kTruncatedPreviousTagSize,
  kTruncatedTagHeader,
  kTruncatedTagBody,
  kPreviousTagSizeMismatch,
  kUnknownTagType,
  kZeroFilled,
  kTrailingBytes,
  kDurationMismatch,
  kNoMedia,
  kAudioBackwards,
  kVideoBackwards,
  kReadFailed,
  kSizeChanged,
  kOpenFailed,
  kInUse,
  kLongHeader,
  kHeaderReservedBits,
  kFirstPreviousTagSizeNotZero,
  kPreviousTagSizeWithoutHeader,
  kNoFinalPreviousTagSize,
  kTagReservedBits,
  kEncryptedTag,
  kStreamIdNotZero,
  kZeroLengthBody,
  kNoMetaData,
  kMetaDataUnparsable,
  kMetaDataTooLarge,
  kMetaDataRepeated,
  kDurationNotJudged,
  kMetaDataDisagrees,
  kHeaderFlagMismatch,
  kNoKeyframe,
  kCodecChange,
  kAudioVideoDrift,
  kStreamSummary,
  kCount,
};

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
  int64_t maxPresentation = 0;  // the latest decode time plus composition offset: where the stream ends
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

CheckResult CheckFlv(const ByteSource& source, const CheckOptions& options);

Severity SeverityOf(FindingKind kind);
int ExitCodeOf(FindingKind kind);
const char* SeverityName(Severity severity);
const char* VerdictText(int exitCode);

// The smaller positive code wins; codes of 0 and below never replace a fault.
int CombineExitCodes(int current, int found);
