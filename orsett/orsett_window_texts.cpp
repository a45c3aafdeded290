// What Orsett's window writes in its list and its summary line.
#include "orsett_window_texts.h"

#include "base/size_text.h"

// In the order of MoveResult, then the two texts before a move: checked, not checked.
const char* const kResultTexts[kResultTextCount] = {
    "移動する",
    "ごみ箱へ移動しました",
    "変更されたため残しました",
    "残すファイルが変わったため残しました",
    "残すファイルと中身が合わないため残しました",
    "移動できませんでした",
    "残す",
};

const char* const kKindTexts[kKindTextCount] = {"完全", "不完全なコピー", "完全・索引あり"};

const char* const kWidestGroupText = "9999 メタデータ違い";
const char* const kMediaCheckBoxText = "メタデータ違いの同じ録画もまとめる";

const char* MoveResultText(MoveResult result, bool checked) {
  if (result == MoveResult::None) return checked ? kResultTexts[0] : kResultTexts[6];
  return kResultTexts[static_cast<size_t>(result)];
}

const char* KindText(bool incomplete, bool keyframeIndex) {
  if (incomplete) return kKindTexts[1];
  return kKindTexts[keyframeIndex ? 2 : 0];
}

std::string GroupColumnText(size_t group, bool media) {
  return std::to_string(group + 1) + (media ? " メタデータ違い" : " 同じ中身");
}

std::string ScanProgressText(uint64_t files, uint64_t bytesRead) {
  return "調べています: " + std::to_string(files) + " ファイル、" + SizeText(bytesRead) +
         " 読みました";
}
