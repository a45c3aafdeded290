// What Pellam's window shows, as platform-free rules: verdict words, sizes, lengths, split choices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "edit_plan.h"
#include "flv_checker.h"

// The checker's verdict in Japanese words (Shift-JIS bytes).
const char* VerdictWords(int exitCode);

// "12.3 MB", "950 KB", "80 B".
std::string SizeText(uint64_t bytes);
// "1:02:03" or "2:03"; "-" when the length is unknown.
std::string LengthText(int64_t milliseconds);

// How long the checker measured the stream: from the first frame to the last one shown; -1 if none.
int64_t StreamLengthMs(const CheckResult& result);

// The split sizes and lengths offered in the window.
struct SplitChoice {
  const char* text;  // Shift-JIS
  SplitLimit limit;
};
constexpr size_t kSplitChoiceCount = 8;
extern const SplitChoice kSplitChoices[kSplitChoiceCount];
constexpr size_t kDefaultSplitChoice = 3;

// Where the repaired copy of input goes: beside it, "<stem>_修復.flv" (UTF-8).
std::string RepairedPathFor(const std::string& input);
