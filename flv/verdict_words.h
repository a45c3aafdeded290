// The checker's verdicts in Japanese words, written once for every program that shows them.
// Tarvic's report writes them as UTF-8 and Pellam's window as Shift-JIS, so each expands the
// list with the literal form it needs: ROW(exitCode, "words"), the words a plain literal
// (prefix it with u8"" for UTF-8).
#pragma once

#include "findings.h"

#define TARVIC_VERDICT_WORDS(ROW)                  \
  ROW(kExitSound, "正常")                          \
  ROW(kExitNotFlv, "FLVではない")                  \
  ROW(kExitTruncated, "途中で切れている")          \
  ROW(kExitDamaged, "構造が壊れている")            \
  ROW(kExitDurationMismatch, "長さが合わない")     \
  ROW(kExitNoMedia, "映像も音声もない")            \
  ROW(kExitBackwards, "時刻が戻っている")          \
  ROW(kExitDamagedFrame, "映像データが壊れている") \
  ROW(kExitUnjudged, "判定できない")               \
  ROW(kExitUsage, "使い方の誤り")                  \
  ROW(kExitInUse, "使用中")

// For an exit code the list does not hold.
#define TARVIC_UNKNOWN_VERDICT_WORDS "不明"
