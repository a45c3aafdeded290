// The tables behind the catalogue: one row per finding kind, one per exit code.
#include "findings.h"

#include <cstddef>
#include <cstdio>

namespace {

// Two constant tables drive everything here: kKinds maps a finding kind to its exit code and
// severity, and kVerdicts maps an exit code to its keyword and text. Kinds are looked up by index
// and exit codes by linear search, and compile-time checks keep the rows in step with the enum and
// with each other. A new kind therefore needs a row at its enum position, plus a verdict row if
// its exit code is new. The remaining functions merge exit codes and name codecs.
struct KindInfo {
  FindingKind kind;
  int exitCode;
  Severity severity;
};

// Error rows carry a failing exit code, while warning and info rows carry kExitSound. The
// compile-time checks do not cover this pairing, so keep it when adding a row.
constexpr KindInfo kKinds[] = {
    {FindingKind::kFileTooShort, kExitNotFlv, Severity::kError},
    {FindingKind::kNoSignature, kExitNotFlv, Severity::kError},
    {FindingKind::kBadVersion, kExitNotFlv, Severity::kError},
    {FindingKind::kDataOffsetOutside, kExitNotFlv, Severity::kError},
    {FindingKind::kTruncatedPreviousTagSize, kExitTruncated, Severity::kError},
    {FindingKind::kTruncatedTagHeader, kExitTruncated, Severity::kError},
    {FindingKind::kTruncatedTagBody, kExitTruncated, Severity::kError},
    {FindingKind::kPreviousTagSizeMismatch, kExitDamaged, Severity::kError},
    {FindingKind::kUnknownTagType, kExitDamaged, Severity::kError},
    {FindingKind::kZeroFilled, kExitDamaged, Severity::kError},
    {FindingKind::kTrailingBytes, kExitDamaged, Severity::kError},
    {FindingKind::kDurationMismatch, kExitDurationMismatch, Severity::kError},
    {FindingKind::kNoMedia, kExitNoMedia, Severity::kError},
    {FindingKind::kAudioBackwards, kExitBackwards, Severity::kError},
    {FindingKind::kVideoBackwards, kExitBackwards, Severity::kError},
    {FindingKind::kZeroRunInFrame, kExitDamagedFrame, Severity::kError},
    {FindingKind::kNalLengthPastFrame, kExitDamagedFrame, Severity::kError},
    {FindingKind::kReadFailed, kExitUnjudged, Severity::kError},
    {FindingKind::kSizeChanged, kExitUnjudged, Severity::kError},
    {FindingKind::kOpenFailed, kExitUnjudged, Severity::kError},
    {FindingKind::kInUse, kExitInUse, Severity::kError},
    {FindingKind::kLongHeader, kExitSound, Severity::kInfo},
    {FindingKind::kHeaderReservedBits, kExitSound, Severity::kWarning},
    {FindingKind::kFirstPreviousTagSizeNotZero, kExitSound, Severity::kWarning},
    {FindingKind::kPreviousTagSizeWithoutHeader, kExitSound, Severity::kWarning},
    {FindingKind::kNoFinalPreviousTagSize, kExitSound, Severity::kInfo},
    {FindingKind::kTagReservedBits, kExitSound, Severity::kWarning},
    {FindingKind::kEncryptedTag, kExitSound, Severity::kWarning},
    {FindingKind::kStreamIdNotZero, kExitSound, Severity::kWarning},
    {FindingKind::kZeroLengthBody, kExitSound, Severity::kWarning},
    {FindingKind::kNoMetaData, kExitSound, Severity::kWarning},
    {FindingKind::kMetaDataUnparsable, kExitSound, Severity::kWarning},
    {FindingKind::kMetaDataTooLarge, kExitSound, Severity::kWarning},
    {FindingKind::kMetaDataRepeated, kExitSound, Severity::kInfo},
    {FindingKind::kDurationNotJudged, kExitSound, Severity::kInfo},
    {FindingKind::kMetaDataDisagrees, kExitSound, Severity::kWarning},
    {FindingKind::kHeaderFlagMismatch, kExitSound, Severity::kWarning},
    {FindingKind::kNoKeyframe, kExitSound, Severity::kWarning},
    {FindingKind::kCodecChange, kExitSound, Severity::kWarning},
    {FindingKind::kAudioVideoDrift, kExitSound, Severity::kWarning},
    {FindingKind::kStreamSummary, kExitSound, Severity::kInfo},
};

constexpr size_t kKindRows = sizeof kKinds / sizeof kKinds[0];

// Row i must describe kind i: the table is indexed by the enum.
constexpr bool RowsFollowTheEnum() {
  // kCount has to stay the last enumerator, because its value is taken as the number of kinds.
  if (kKindRows != static_cast<size_t>(FindingKind::kCount)) return false;
  for (size_t i = 0; i < kKindRows; i++) {
    // With rows 3 and 4 swapped, row 3 would hold kind 4 and the build would stop; otherwise
    // InfoOf would return the other kind's exit code and severity.
    if (static_cast<size_t>(kKinds[i].kind) != i) return false;
  }
  return true;
}
static_assert(RowsFollowTheEnum(), "one row per finding kind, in the order of the enum");

struct Verdict {
  int exitCode;
  const char* keyword;
  const char* text;
};

// ExitCodeLines prints the rows in this order. kExitUsage has a row although no finding gives it.
constexpr Verdict kVerdicts[] = {
    {kExitSound, "sound", "sound"},
    {kExitNotFlv, "not_flv", "not an FLV file"},
    {kExitTruncated, "truncated", "truncated"},
    {kExitDamaged, "damaged_structure", "damaged structure"},
    {kExitDurationMismatch, "duration_mismatch", "metadata duration mismatch"},
    {kExitNoMedia, "no_media", "no media"},
    {kExitBackwards, "timestamps_backwards", "timestamps run backwards"},
    {kExitDamagedFrame, "damaged_frame_data", "damaged frame data"},
    {kExitUnjudged, "unjudgeable", "could not be judged"},
    {kExitUsage, "usage_error", "usage error"},
    {kExitInUse, "in_use", "in use by another program"},
};

constexpr bool VerdictsAreDistinct() {
  constexpr size_t rows = sizeof kVerdicts / sizeof kVerdicts[0];
  for (size_t i = 0; i < rows; i++) {
    // Starting at i + 1 compares each pair once and no row with itself. A duplicate code would
    // leave its later row unreachable, as VerdictOf returns the first match.
    for (size_t k = i + 1; k < rows; k++) {
      if (kVerdicts[i].exitCode == kVerdicts[k].exitCode) return false;
    }
  }
  return true;
}
static_assert(VerdictsAreDistinct(), "one verdict per exit code");

// Every exit code a finding gives has its verdict row.
constexpr bool EveryKindHasAVerdict() {
  for (const KindInfo& info : kKinds) {
    bool found = false;
    for (const Verdict& verdict : kVerdicts) found = found || verdict.exitCode == info.exitCode;
    if (!found) return false;
  }
  return true;
}
static_assert(EveryKindHasAVerdict(), "every finding's exit code has a verdict");

// The position is the format number, so 10 is AAC. All 16 entries must be present: a shorter list
// would leave null pointers, which CodecName would turn into a std::string.
const char* const kAudioFormatNames[16] = {
    "PCM", "ADPCM", "MP3", "PCM little-endian", "Nellymoser 16 kHz", "Nellymoser 8 kHz", "Nellymoser",
    "G.711 A-law", "G.711 mu-law", "reserved", "AAC", "Speex", "multichannel", "Opus", "MP3 8 kHz",
    "device-specific"};

// Indexed by codec number, so 7 is H.264 and 12 is HEVC. Numbers without a name keep a placeholder
// so that no entry is null.
const char* const kVideoCodecNames[16] = {
    "codec 0", "JPEG", "Sorenson H.263", "screen video", "On2 VP6", "On2 VP6 alpha", "screen video 2", "H.264",
    "codec 8", "codec 9", "codec 10", "codec 11", "HEVC", "codec 13", "codec 14", "codec 15"};

// There is no range check: kind must be a real kind, and kCount itself would read past the table.
const KindInfo& InfoOf(FindingKind kind) { return kKinds[static_cast<size_t>(kind)]; }

// The pointer leads into the constant table and stays valid for the whole run; callers must handle
// null for a code without a row.
const Verdict* VerdictOf(int exitCode) {
  for (const Verdict& verdict : kVerdicts) {
    if (verdict.exitCode == exitCode) return &verdict;
  }
  return nullptr;
}

}  // namespace

Severity SeverityOf(FindingKind kind) { return InfoOf(kind).severity; }

int ExitCodeOf(FindingKind kind) { return InfoOf(kind).exitCode; }

const char* SeverityName(Severity severity) {
  switch (severity) {
    case Severity::kInfo: return "info";
    case Severity::kWarning: return "warning";
    case Severity::kError: return "error";
  }
  // Reached only by a value outside the three enumerators.
  return "?";
}

const char* VerdictText(int exitCode) {
  const Verdict* verdict = VerdictOf(exitCode);
  return verdict != nullptr ? verdict->text : "unknown";
}

const char* VerdictKeyword(int exitCode) {
  const Verdict* verdict = VerdictOf(exitCode);
  return verdict != nullptr ? verdict->keyword : "unknown";
}

bool IsKnownExitCode(int exitCode) { return VerdictOf(exitCode) != nullptr; }

// Within positive codes the smallest wins: from 0, finding 5 gives 5, then 2 gives 2, then 7
// leaves 2. A found code of zero or below never changes current.
int CombineExitCodes(int current, int found) {
  if (found <= 0) return current;
  if (current <= 0 || found < current) return found;
  return current;
}

// Here the largest positive code wins, the reverse of CombineExitCodes: 2 and 5 give 5. A positive
// code also beats a negative one, so -1 and 4 give 4. With no positive code the lower wins, so 0
// and -2 give -2. The order of the files does not matter.
int CombineFileExitCodes(int overall, int file) {
  if (overall > 0 || file > 0) return overall > file ? overall : file;
  return overall < file ? overall : file;
}

std::string ExitCodeLines() {
  std::string lines;
  for (const Verdict& verdict : kVerdicts) {
    // The longest text has 26 characters, so a line fits easily; snprintf would cut a longer one
    // and lose its newline.
    char line[120];
    std::snprintf(line, sizeof line, "  %2d  %s\n", verdict.exitCode, verdict.text);
    lines += line;
  }
  return lines;
}

std::string CodecName(int64_t codec, bool isAudio) {
  // Negative values must be turned away before the table lookup, which would otherwise read in
  // front of the array.
  if (codec < 0) return "unknown codec";
  if (codec < 16) return isAudio ? kAudioFormatNames[codec] : kVideoCodecNames[codec];
  std::string fourcc;
  // From 16 up the value is read as four characters, highest byte first: 0x68766331 gives "hvc1".
  // Bits above the low 32 are ignored.
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = static_cast<char>((codec >> shift) & 0xFF);
    fourcc += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return fourcc;
}
