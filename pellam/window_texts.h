// What Pellam's window shows, as platform-free rules: verdict words, sizes, lengths, split choices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/size_text.h"  // SizeText, shared with Orsett
#include "edit_plan.h"
#include "flv/flv_checker.h"

// The checker's verdict in Japanese words (Shift-JIS bytes).
const char* VerdictWords(int exitCode);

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
