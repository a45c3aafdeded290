// Every Japanese text Pellam's window shows (Shift-JIS bytes once compiled), and the platform-free
// rules behind them: verdict words, sizes, lengths, split choices. The outcomes of a job stand in
// their table in pellam_run.cpp.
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

// The controls' captions.
constexpr char kFolderButtonText[] = "フォルダ";
constexpr char kRepairButtonText[] = "修復";
constexpr char kSplitButtonText[] = "分割";
constexpr char kCancelButtonText[] = "中止";

// The list's column titles.
constexpr char kNameColumnTitle[] = "名前";
constexpr char kFolderColumnTitle[] = "フォルダ";
constexpr char kSizeColumnTitle[] = "サイズ";
constexpr char kLengthColumnTitle[] = "長さ";
constexpr char kVerdictColumnTitle[] = "判定";

// A file's verdict column until the checker has read it.
constexpr char kVerdictPendingText[] = "確認中";

// The status line: how many files are listed, and while the listing still runs.
constexpr char kListedCountFormat[] = "%u 件";
constexpr char kListingCountFormat[] = "%u 件 (一覧を作成中)";

// Between a file and each output it gave, in the results list.
constexpr char kOutputArrowText[] = " → ";

// A job asked for with no file selected, and the folder dialog's title.
constexpr char kNoFileChosenText[] = "ファイルを選んでください";
constexpr char kFolderDialogTitle[] = "FLVファイルのあるフォルダを選んでください";
