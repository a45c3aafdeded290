// The tables behind the catalogue: one row per finding kind, one per exit code.
#include "findings.h"

#include <cstddef>
#include <cstdio>

#include "verdict_words.h"

namespace {

// A finding's code is what scripts read from the JSON: once given, a code keeps its meaning and
// is never reused or renumbered. A new kind takes the next free number.
struct KindInfo {
  // Repeats what the row's position already says, so that RowsFollowTheEnum can compare the two at
  // compile time.
  FindingKind kind;
  int code;
  const char* keyword;  // as stable as the code: the JSON carries both
  // The code a finding of this kind hands to CombineExitCodes. With kExitSound or a negative code
  // it leaves the verdict so far untouched; CheckFlv sets kExitUnjudged itself, after the other
  // checks.
  int exitCode;
  // Kept apart from exitCode, but the rows pair them: kError goes with a code other than
  // kExitSound, kInfo and kWarning go with kExitSound. The assertions below do not compare the
  // two, so a new row has to keep the pairing by hand.
  Severity severity;
  const char* about;  // what the code means, as the README's table of codes gives it
};

// InfoOf reads a row by position, while the code is a number of its own. At present the code is
// the position plus one (kFileTooShort is row 0, code 1), but nothing may rely on that: a kind
// inserted in the middle shifts the rows after it and still takes the next free code, 48. The
// table is constexpr so that the assertions below can check it during the build.
constexpr KindInfo kKinds[] = {
    {FindingKind::kFileTooShort, 1, "file_too_short", kExitNotFlv, Severity::kError,
     "shorter than the FLV header"},
    {FindingKind::kNoSignature, 2, "no_signature", kExitNotFlv, Severity::kError,
     "no FLV signature"},
    {FindingKind::kBadVersion, 3, "bad_version", kExitNotFlv, Severity::kError,
     "a version other than 1"},
    {FindingKind::kDataOffsetOutside, 4, "data_offset_outside", kExitNotFlv, Severity::kError,
     "the data offset points outside the file"},
    {FindingKind::kTruncatedPreviousTagSize, 5, "truncated_previous_tag_size", kExitTruncated,
     Severity::kError, "ends inside a PreviousTagSize"},
    {FindingKind::kTruncatedTagHeader, 6, "truncated_tag_header", kExitTruncated, Severity::kError,
     "ends inside a tag header"},
    {FindingKind::kTruncatedTagBody, 7, "truncated_tag_body", kExitTruncated, Severity::kError,
     "ends inside a tag body"},
    {FindingKind::kPreviousTagSizeMismatch, 8, "previous_tag_size_mismatch", kExitDamaged,
     Severity::kError, "a PreviousTagSize that breaks the file's rule"},
    {FindingKind::kUnknownTagType, 9, "unknown_tag_type", kExitDamaged, Severity::kError,
     "an unknown tag type"},
    {FindingKind::kZeroFilled, 10, "zero_filled", kExitDamaged, Severity::kError,
     "zero bytes where a tag should be"},
    {FindingKind::kTrailingBytes, 11, "trailing_bytes", kExitDamaged, Severity::kError,
     "bytes after the last tag that are not a tag"},
    {FindingKind::kDurationMismatch, 12, "duration_mismatch", kExitDurationMismatch,
     Severity::kError, "the onMetaData duration claims more than the stream holds"},
    {FindingKind::kNoMedia, 13, "no_media", kExitNoMedia, Severity::kError,
     "no audio or video tag"},
    {FindingKind::kAudioBackwards, 14, "audio_backwards", kExitBackwards, Severity::kError,
     "audio timestamps run backwards"},
    {FindingKind::kVideoBackwards, 15, "video_backwards", kExitBackwards, Severity::kError,
     "video timestamps run backwards"},
    {FindingKind::kZeroRunInFrame, 16, "zero_run_in_frame", kExitDamagedFrame, Severity::kError,
     "a run of zero bytes inside a NAL unit"},
    {FindingKind::kNalLengthPastFrame, 17, "nal_length_past_frame", kExitDamagedFrame,
     Severity::kError, "a NAL length that runs past the frame's end"},
    {FindingKind::kReadFailed, 18, "read_failed", kExitUnjudged, Severity::kError, "a read failed"},
    {FindingKind::kSizeChanged, 19, "size_changed", kExitUnjudged, Severity::kError,
     "the file changed size while it was read"},
    {FindingKind::kOpenFailed, 20, "open_failed", kExitUnjudged, Severity::kError,
     "cannot be opened or listed: missing, unreadable, a folder"},
    {FindingKind::kInUse, 21, "in_use", kExitInUse, Severity::kError,
     "another program has the file open for writing"},
    {FindingKind::kLongHeader, 22, "long_header", kExitSound, Severity::kInfo,
     "a header longer than 9 bytes"},
    {FindingKind::kHeaderReservedBits, 23, "header_reserved_bits", kExitSound, Severity::kWarning,
     "reserved header flag bits are set"},
    {FindingKind::kFirstPreviousTagSizeNotZero, 24, "first_previous_tag_size_not_zero", kExitSound,
     Severity::kWarning, "the first PreviousTagSize is not 0"},
    {FindingKind::kPreviousTagSizeWithoutHeader, 25, "previous_tag_size_without_header", kExitSound,
     Severity::kWarning, "PreviousTagSize counts the body alone"},
    {FindingKind::kNoFinalPreviousTagSize, 26, "no_final_previous_tag_size", kExitSound,
     Severity::kInfo, "the last tag has no PreviousTagSize"},
    {FindingKind::kTagReservedBits, 27, "tag_reserved_bits", kExitSound, Severity::kWarning,
     "reserved tag bits are set"},
    {FindingKind::kEncryptedTag, 28, "encrypted_tag", kExitSound, Severity::kWarning,
     "an encrypted tag"},
    {FindingKind::kStreamIdNotZero, 29, "stream_id_not_zero", kExitSound, Severity::kWarning,
     "a stream id other than 0"},
    {FindingKind::kZeroLengthBody, 30, "zero_length_body", kExitSound, Severity::kWarning,
     "a tag with an empty body"},
    {FindingKind::kNoMetaData, 31, "no_metadata", kExitSound, Severity::kWarning, "no onMetaData"},
    {FindingKind::kMetaDataUnparsable, 32, "metadata_unparsable", kExitSound, Severity::kWarning,
     "a script tag that cannot be parsed"},
    {FindingKind::kMetaDataTooLarge, 33, "metadata_too_large", kExitSound, Severity::kWarning,
     "a script tag too large to read"},
    {FindingKind::kMetaDataRepeated, 34, "metadata_repeated", kExitSound, Severity::kInfo,
     "another onMetaData"},
    {FindingKind::kDurationNotJudged, 35, "duration_not_judged", kExitSound, Severity::kInfo,
     "the duration cannot be compared"},
    {FindingKind::kMetaDataDisagrees, 36, "metadata_disagrees", kExitSound, Severity::kWarning,
     "onMetaData disagrees with the content"},
    {FindingKind::kHeaderFlagMismatch, 37, "header_flag_mismatch", kExitSound, Severity::kWarning,
     "header flags that do not match the streams"},
    {FindingKind::kNoKeyframe, 38, "no_keyframe", kExitSound, Severity::kWarning,
     "video without a keyframe"},
    {FindingKind::kCodecChange, 39, "codec_change", kExitSound, Severity::kWarning,
     "a codec change within a stream"},
    {FindingKind::kAudioVideoDrift, 40, "audio_video_drift", kExitSound, Severity::kWarning,
     "audio and video end more than 5 s apart"},
    {FindingKind::kStreamSummary, 41, "stream_summary", kExitSound, Severity::kInfo,
     "what a stream holds"},
    {FindingKind::kNoConfigurationRecord, 42, "no_configuration_record", kExitDamagedFrame,
     Severity::kError, "an H.264 or HEVC frame with no configuration record before it"},
    {FindingKind::kVideoTagTypedAsAudio, 43, "video_tag_typed_as_audio", kExitDamaged,
     Severity::kError, "a tag typed audio whose body is a video tag's"},
    {FindingKind::kNoPictureStartCode, 44, "no_picture_start_code", kExitDamagedFrame,
     Severity::kError, "a Sorenson frame that does not begin with its picture start code"},
    {FindingKind::kZeroRunInPicture, 45, "zero_run_in_picture", kExitDamagedFrame, Severity::kError,
     "a run of zero bytes inside a Sorenson frame"},
    {FindingKind::kNoMp3FrameHeader, 46, "no_mp3_frame_header", kExitDamagedFrame, Severity::kError,
     "an MP3 tag that does not begin with a frame header, among tags that do"},
    {FindingKind::kDurationShorter, 47, "duration_shorter", kExitSound, Severity::kWarning,
     "the onMetaData duration is shorter than the stream"},
};

// Counted from the rows themselves, so that a forgotten row shows up against FindingKind::kCount.
constexpr size_t kKindRows = sizeof kKinds / sizeof kKinds[0];

// Row i must describe kind i: the table is indexed by the enum.
constexpr bool RowsFollowTheEnum() {
  // kCount comes last in the enum and so equals the number of kinds. Without this test a missing
  // last row would pass, because the loop sees just the rows that exist.
  if (kKindRows != static_cast<size_t>(FindingKind::kCount)) return false;
  for (size_t i = 0; i < kKindRows; i++) {
    // Two swapped rows would give each kind the other's code, keyword and severity without any
    // error at run time; here they stop the build.
    if (static_cast<size_t>(kKinds[i].kind) != i) return false;
  }
  return true;
}
static_assert(RowsFollowTheEnum(), "one row per finding kind, in the order of the enum");

// Codes are positive and each names one kind.
constexpr bool CodesAreDistinct() {
  for (size_t i = 0; i < kKindRows; i++) {
    // Zero has to stay free: PinnedCode returns it for a kind without a row.
    if (kKinds[i].code <= 0) return false;
    // Starting at i + 1 compares each pair once and keeps a row from being compared with itself.
    for (size_t k = i + 1; k < kKindRows; k++) {
      if (kKinds[i].code == kKinds[k].code) return false;
    }
  }
  return true;
}
static_assert(CodesAreDistinct(), "one code per finding kind");

// A string comparison that can run inside a static_assert, where std::strcmp cannot. The loop
// stops at the first difference or at the end of a; if b ends first, its terminator is the
// difference, so neither string is read past its end.
constexpr bool SameText(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    a++;
    b++;
  }
  // Equal here means that both strings stopped at their terminators. For "in_use" and "in_use_x"
  // the loop stops at '\0' against '_', and the result is false.
  return *a == *b;
}

constexpr bool KeywordsAreDistinct() {
  for (size_t i = 0; i < kKindRows; i++) {
    for (size_t k = i + 1; k < kKindRows; k++) {
      // Compares the characters, since the addresses of two string literals say nothing about
      // whether their text is equal.
      if (SameText(kKinds[i].keyword, kKinds[k].keyword)) return false;
    }
  }
  return true;
}
static_assert(KeywordsAreDistinct(), "one keyword per finding kind");
// Searches by kind instead of indexing, so the pins below test the number attached to a kind
// wherever its row stands.
constexpr int PinnedCode(FindingKind kind) {
  for (const KindInfo& info : kKinds) {
    if (info.kind == kind) return info.code;
  }
  // No row may have code 0, so a pinned kind that lost its row fails the assertion below.
  return 0;
}
// Codes that scripts already read, pinned: rows may move, their numbers may not.
static_assert(PinnedCode(FindingKind::kFileTooShort) == 1 &&
                  PinnedCode(FindingKind::kTruncatedTagBody) == 7 &&
                  PinnedCode(FindingKind::kZeroRunInFrame) == 16 &&
                  PinnedCode(FindingKind::kNalLengthPastFrame) == 17 &&
                  PinnedCode(FindingKind::kOpenFailed) == 20 &&
                  PinnedCode(FindingKind::kInUse) == 21 &&
                  PinnedCode(FindingKind::kNoMetaData) == 31 &&
                  PinnedCode(FindingKind::kStreamSummary) == 41 &&
                  PinnedCode(FindingKind::kNoConfigurationRecord) == 42 &&
                  PinnedCode(FindingKind::kNoMp3FrameHeader) == 46,
              "finding codes are never renumbered");

// What is said about one exit code: a keyword for programs and a wording for people. A keyword
// here may equal one in kKinds (duration_mismatch, in_use), since the two sets are looked up
// separately.
struct Verdict {
  int exitCode;
  const char* keyword;
  const char* text;
};

// The order matters: ExitCodeLines prints the rows as they stand, VerdictIndex returns a row's
// position, and VerdictExitCodeAt turns that position back into the code. The first row is also
// what VerdictExitCodeAt falls back to.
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

struct JapaneseVerdict {
  int exitCode;
  const char* words;  // UTF-8 (u8 literals stay UTF-8 in a Shift-JIS build)
};

// The empty u8 literal in front makes the whole concatenated literal UTF-8, so the word list can
// hold plain literals. Storing the result as const char* relies on u8 literals being arrays of
// char, as they are up to C++17.
#define UTF8_VERDICT_ROW(exitCode, words) {exitCode, u8"" words},
constexpr JapaneseVerdict kJapaneseVerdicts[] = {TARVIC_VERDICT_WORDS(UTF8_VERDICT_ROW)};
#undef UTF8_VERDICT_ROW

// Keeps the Japanese table in step with kVerdicts in both directions: the loop finds a verdict
// without words, and the size comparison at the end finds words without a verdict.
constexpr bool EveryVerdictHasJapaneseWords() {
  for (const Verdict& verdict : kVerdicts) {
    bool found = false;
    for (const JapaneseVerdict& japanese : kJapaneseVerdicts)
      found = found || japanese.exitCode == verdict.exitCode;
    if (!found) return false;
  }
  // VerdictsAreDistinct guarantees different codes in kVerdicts. If each of them was found and
  // both tables have the same length, no Japanese row is left over or doubled.
  return sizeof kJapaneseVerdicts / sizeof kJapaneseVerdicts[0] ==
         sizeof kVerdicts / sizeof kVerdicts[0];
}
static_assert(EveryVerdictHasJapaneseWords(), "every verdict has Japanese words, and only those");

// VerdictOf returns the first match, so a second row with the same exit code would never be
// reached.
constexpr bool VerdictsAreDistinct() {
  constexpr size_t rows = sizeof kVerdicts / sizeof kVerdicts[0];
  for (size_t i = 0; i < rows; i++) {
    for (size_t k = i + 1; k < rows; k++) {
      if (kVerdicts[i].exitCode == kVerdicts[k].exitCode) return false;
    }
  }
  return true;
}
static_assert(VerdictsAreDistinct(), "one verdict per exit code");
// kVerdictCount is written by hand in the header, and VerdictExitCodeAt uses it as its bound. If
// it were larger than the table, that function would read past the end.
static_assert(sizeof kVerdicts / sizeof kVerdicts[0] == kVerdictCount,
              "kVerdictCount counts the verdicts");

// Every exit code a finding gives has its verdict row.
constexpr bool EveryKindHasAVerdict() {
  // Without this, a kind with a new exit code would build and then be shown as "unknown". The
  // reverse is not required: kExitUsage has a verdict although no finding kind gives it.
  for (const KindInfo& info : kKinds) {
    bool found = false;
    for (const Verdict& verdict : kVerdicts) found = found || verdict.exitCode == info.exitCode;
    if (!found) return false;
  }
  return true;
}
static_assert(EveryKindHasAVerdict(), "every finding's exit code has a verdict");

// Indexed by the 4-bit sound format. All 16 entries have to be filled, because CodecName builds a
// std::string from whichever one it picks and a null pointer is not allowed there.
const char* const kAudioFormatNames[16] = {"PCM",
                                           "ADPCM",
                                           "MP3",
                                           "PCM little-endian",
                                           "Nellymoser 16 kHz",
                                           "Nellymoser 8 kHz",
                                           "Nellymoser",
                                           "G.711 A-law",
                                           "G.711 mu-law",
                                           "reserved",
                                           "AAC",
                                           "Speex",
                                           "multichannel",
                                           "Opus",
                                           "MP3 8 kHz",
                                           "device-specific"};

// Indexed by the 4-bit codec id. Ids without a name here still get a text with their number, so
// that the lookup yields a string for each value from 0 to 15.
const char* const kVideoCodecNames[16] = {
    "codec 0",        "JPEG",     "Sorenson H.263", "screen video", "On2 VP6",  "On2 VP6 alpha",
    "screen video 2", "H.264",    "codec 8",        "codec 9",      "codec 10", "codec 11",
    "HEVC",           "codec 13", "codec 14",       "codec 15"};

// The index is not checked: kind has to be a real kind, and kCount would be one row past the end.
// RowsFollowTheEnum is what makes the position the right one.
const KindInfo& InfoOf(FindingKind kind) { return kKinds[static_cast<size_t>(kind)]; }

// A search, because exit codes run from -3 to 7 and cannot serve as an index. The result points
// into kVerdicts, which VerdictIndex relies on when it subtracts, and is null for an unknown code.
const Verdict* VerdictOf(int exitCode) {
  for (const Verdict& verdict : kVerdicts) {
    if (verdict.exitCode == exitCode) return &verdict;
  }
  return nullptr;
}

}  // namespace

Severity SeverityOf(FindingKind kind) { return InfoOf(kind).severity; }

int ExitCodeOf(FindingKind kind) { return InfoOf(kind).exitCode; }

int FindingCodeOf(FindingKind kind) { return InfoOf(kind).code; }

const char* FindingKeyword(FindingKind kind) { return InfoOf(kind).keyword; }

const char* FindingCodeMeaning(FindingKind kind) { return InfoOf(kind).about; }

const char* SeverityName(Severity severity) {
  // There is no default, so a compiler that warns about unhandled enumerators points here when a
  // severity is added.
  switch (severity) {
    case Severity::kInfo: return "info";
    case Severity::kWarning: return "warning";
    case Severity::kError: return "error";
  }
  // Reached for a value outside the enum.
  return "?";
}

const char* VerdictText(int exitCode) {
  const Verdict* verdict = VerdictOf(exitCode);
  // The callers get a string in any case and need no null test. It is a literal, so it lives as
  // long as the program and is not to be freed.
  return verdict != nullptr ? verdict->text : "unknown";
}

// Searches its own table, because the Japanese words are not part of a Verdict row.
const char* VerdictTextJapanese(int exitCode) {
  for (const JapaneseVerdict& japanese : kJapaneseVerdicts) {
    if (japanese.exitCode == exitCode) return japanese.words;
  }
  // The fallback needs the same u8 prefix as the rows, or it could come out in another encoding
  // than the words above.
  return u8"" TARVIC_UNKNOWN_VERDICT_WORDS;
}

const char* VerdictKeyword(int exitCode) {
  const Verdict* verdict = VerdictOf(exitCode);
  return verdict != nullptr ? verdict->keyword : "unknown";
}

// True for kExitSound and for the negative codes too, so it does not tell whether a file is
// faulty.
bool IsKnownExitCode(int exitCode) { return VerdictOf(exitCode) != nullptr; }

// Turns an exit code into a position from 0 to kVerdictCount - 1, fit for an array of counters: 3
// gives 3, -1 gives 8, and an unknown 99 also gives 8.
size_t VerdictIndex(int exitCode) {
  const Verdict* verdict = VerdictOf(exitCode);
  // This second lookup cannot fail: kReadFailed uses kExitUnjudged, so EveryKindHasAVerdict
  // demands its row. The subtraction below therefore gets a valid pointer.
  if (verdict == nullptr) verdict = VerdictOf(kExitUnjudged);
  return static_cast<size_t>(verdict - kVerdicts);
}

int VerdictExitCodeAt(size_t index) {
  // An index past the end yields the code of row 0, kExitSound, so a caller looping over verdicts
  // has to stop at kVerdictCount by itself.
  return kVerdicts[index < kVerdictCount ? index : 0].exitCode;
}

// Folds the findings of one file, where the numbers double as a ranking. Starting at 0, the codes
// 7, 3, 7, -1 give 7, 3, 3, 3.
int CombineExitCodes(int current, int found) {
  if (found <= 0) return current;
  // A current code of 0 or below has to be tested first: it is smaller than a positive one and
  // would otherwise win the comparison.
  if (current <= 0 || found < current) return found;
  return current;
}

// Ranks the other way round from CombineExitCodes: across files the larger fault wins. The files
// 0, 2, 3 give 3; 0, -1, -3 give -3; and -3 with 2 gives 2.
int CombineFileExitCodes(int overall, int file) {
  if (overall > 0 || file > 0) return overall > file ? overall : file;
  return overall < file ? overall : file;
}

std::string ExitCodeLines() {
  std::string lines;
  for (const Verdict& verdict : kVerdicts) {
    // snprintf cuts a line that does not fit and still terminates it, but the newline would be
    // lost, so a much longer wording needs a larger buffer.
    char line[120];
    // A POSIX shell sees an exit code modulo 256: -1 arrives as 255.
    if (verdict.exitCode < 0) {
      // The mask keeps the low eight bits, which is the remainder modulo 256 for a negative number
      // too: -3 & 0xFF is 253.
      std::snprintf(line, sizeof line, "  %2d  %s (%d in a POSIX shell)\n", verdict.exitCode,
                    verdict.text, verdict.exitCode & 0xFF);
    } else {
      std::snprintf(line, sizeof line, "  %2d  %s\n", verdict.exitCode, verdict.text);
    }
    lines += line;
  }
  return lines;
}

std::string CodecName(int64_t codec, bool isAudio) {
  // Tested first because a stream whose codec was not noted still holds -1, which must not reach
  // the array index.
  if (codec < 0) return "unknown codec";
  // An enhanced codec has bit 32 set and is therefore far above 15, so it passes on to the letters
  // below.
  if (codec < 16) return isAudio ? kAudioFormatNames[codec] : kVideoCodecNames[codec];
  std::string fourcc;
  // Takes the low 32 bits from the top byte down and so ignores the marker bit: 0x168766331 gives
  // 68 76 63 31, "hvc1".
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = static_cast<char>((codec >> shift) & 0xFF);
    // Bytes outside printable ASCII become '?', which keeps the name at four characters and the
    // report free of control bytes. Bytes from 0x80 up fail one of the two comparisons whether
    // char is signed or not.
    fourcc += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return fourcc;
}
