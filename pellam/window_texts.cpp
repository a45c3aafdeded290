// Pellam's window texts: the checker's verdicts in Japanese, sizes, lengths, the split choices.
#include "window_texts.h"

#include <algorithm>
#include <cstdio>

#include "flv/verdict_words.h"
#include "output_names.h"

namespace {

// Turns exit codes, durations, checker results and input paths into what the window shows. The
// functions change no shared state; they read two constant tables, one searched by exit code and
// one offered by position. A negative length means unknown: StreamLengthMs returns -1 for it and
// LengthText turns that into a dash.
struct VerdictWord {
  int exitCode;
  const char* words;
};

#define SHIFT_JIS_VERDICT_ROW(exitCode, words) {exitCode, words},
// The list macro is handed the row macro, so the row macro must be defined before this line.
const VerdictWord kVerdictWords[] = {TARVIC_VERDICT_WORDS(SHIFT_JIS_VERDICT_ROW)};
#undef SHIFT_JIS_VERDICT_ROW

// Decimal, so "100 MB" stands for 100,000,000 bytes.
constexpr uint64_t kMegabyte = 1000 * 1000;
constexpr uint64_t kMinute = 60 * 1000;

}  // namespace

// kDefaultSplitChoice is an index into this order: 3 picks "1000 MB", so a row inserted above it
// moves the default.
const SplitChoice kSplitChoices[kSplitChoiceCount] = {
    {"100 MB", {SplitUnit::kBytes, 100 * kMegabyte}},
    {"200 MB", {SplitUnit::kBytes, 200 * kMegabyte}},
    {"500 MB", {SplitUnit::kBytes, 500 * kMegabyte}},
    {"1000 MB", {SplitUnit::kBytes, 1000 * kMegabyte}},
    {"2000 MB", {SplitUnit::kBytes, 2000 * kMegabyte}},
    {"15分", {SplitUnit::kMilliseconds, 15 * kMinute}},
    {"30分", {SplitUnit::kMilliseconds, 30 * kMinute}},
    {"60分", {SplitUnit::kMilliseconds, 60 * kMinute}},
};

const char* VerdictWords(int exitCode) {
  for (const VerdictWord& word : kVerdictWords) {
    if (word.exitCode == exitCode) return word.words;
  }
  return TARVIC_UNKNOWN_VERDICT_WORDS;
}

std::string LengthText(int64_t milliseconds) {
  if (milliseconds < 0) return "-";
  // Cut down, not rounded: 59,999 ms shows as 0:59.
  int64_t seconds = milliseconds / 1000;
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  }
  return text;
}

int64_t StreamLengthMs(const CheckResult& result) {
  int64_t first = INT64_MAX;
  int64_t last = INT64_MIN;
  for (const StreamSummary* stream : {&result.audio, &result.video}) {
    // A stream without timed tags is left out, so its timestamps cannot pull the range.
    if (stream->timedTags == 0) continue;
    first = std::min<int64_t>(first, stream->minTimestamp);
    last = std::max<int64_t>(last, stream->maxPresentation);
  }
  if (first == INT64_MAX) return -1;
  return last > first ? last - first : 0;
}

std::string RepairedPathFor(const std::string& input) {
  // UTF-8 here: the program hands the core UTF-8 paths.
  return JoinPath(FolderOf(input), StemOf(NameOf(input)) + u8"_修復" + ".flv");
}
