// The catalogue of what the checker can find: finding kinds, their exit codes and severities,
// the verdict of each exit code, and the codec names the report prints.
#pragma once

#include <cstdint>
#include <string>

enum ExitCode : int {
  kExitSound = 0,
  kExitNotFlv = 1,
  kExitTruncated = 2,
  kExitDamaged = 3,
  kExitDurationMismatch = 4,
  kExitNoMedia = 5,
  kExitBackwards = 6,
  kExitDamagedFrame = 7,
  kExitUnjudged = -1,
  kExitUsage = -2,
  kExitInUse = -3,
};

enum class Severity { kInfo, kWarning, kError };

// New kinds go anywhere in the enum, with their row at the same place in the table.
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
  kZeroRunInFrame,
  kNalLengthPastFrame,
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
  kNoConfigurationRecord,
  kVideoTagTypedAsAudio,
  kNoPictureStartCode,
  kZeroRunInPicture,
  kNoMp3FrameHeader,
  kDurationShorter,
  kCount,
};

Severity SeverityOf(FindingKind kind);
int ExitCodeOf(FindingKind kind);
// The stable number of a finding kind that the JSON carries, and what it means.
int FindingCodeOf(FindingKind kind);
const char* FindingCodeMeaning(FindingKind kind);
// The stable keyword of a finding kind (zero_run_in_frame, ...), as fixed as its number.
const char* FindingKeyword(FindingKind kind);
const char* SeverityName(Severity severity);

// The one wording of an exit code, used by the report, the help and the README alike.
const char* VerdictText(int exitCode);
// The same in Japanese, in UTF-8, for a report on a Japanese system.
const char* VerdictTextJapanese(int exitCode);
// A short stable keyword for the exit code (sound, truncated, damaged_frame_data, ...).
const char* VerdictKeyword(int exitCode);
// Whether exitCode is one the checker gives.
bool IsKnownExitCode(int exitCode);

// The verdicts in the order the help lists them, for counting them: one per exit code.
constexpr size_t kVerdictCount = 11;
size_t VerdictIndex(int exitCode);  // an unknown code counts as could not be judged
int VerdictExitCodeAt(size_t index);

// The smaller positive code wins; codes of 0 and below never replace a fault.
int CombineExitCodes(int current, int found);

// Several files: the highest positive code if any file is faulty; otherwise the lowest negative
// code if any file could not be judged or was in use; otherwise 0. Folds one file's code into
// the run's so far (start from the first file's code; one file keeps its own).
int CombineFileExitCodes(int overall, int file);

// One line per exit code in its one wording, as the help lists them.
std::string ExitCodeLines();

// Audio: the sound format (0-15). Video: the codec id (0-15), or 1 << 32 | FourCC for an
// enhanced header, which reads as its four letters. Negative: not seen yet.
std::string CodecName(int64_t codec, bool isAudio);
