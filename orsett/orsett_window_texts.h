// Every Japanese text Orsett's window shows (Shift-JIS bytes once compiled), and the
// platform-free rules that choose among them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What a member of a group came to when the move was tried.
enum class MoveResult { None, Moved, Changed, KeptChanged, KeptDiffers, Failed };

// The result column's text (Shift-JIS): the outcome, or before any move what the check mark
// means.
const char* MoveResultText(MoveResult result, bool checked);

// Every text the result column can show, so that the column is made as wide as the widest.
constexpr size_t kResultTextCount = 7;
extern const char* const kResultTexts[kResultTextCount];

// The texts the kind column shows: a complete file, an incomplete copy, and a complete file of a
// media group that carries a keyframe index.
constexpr size_t kKindTextCount = 3;
extern const char* const kKindTexts[kKindTextCount];
const char* KindText(bool incomplete, bool keyframeIndex = false);

// The group column: the group's number and its kind, the same bytes or the same recording with
// other metadata ("3 同じ中身", "4 メタデータ違い").
std::string GroupColumnText(size_t group, bool media);
// The widest text the group column shows, for its width.
extern const char* const kWidestGroupText;

// The check box that asks for the media groups too.
extern const char* const kMediaCheckBoxText;

// The summary line while a scan runs: the files found so far and the bytes read, not the opens
// (the comparing opens a file again for each batch it is compared in).
std::string ScanProgressText(uint64_t files, uint64_t bytesRead);

// The controls' captions.
constexpr char kFolderButtonText[] = "フォルダを選択...";
constexpr char kSubfoldersText[] = "サブフォルダも含める";
constexpr char kPathPromptText[] = "フォルダを選ぶか、ここへドロップしてください";
constexpr char kMoveButtonText[] = "ごみ箱へ移動";
constexpr char kCancelButtonText[] = "中止";

// The keep rule list, in the order of KeepRule.
constexpr const char* kKeepRuleTexts[] = {"古いものを残す", "新しいものを残す",
                                          "パスが短いものを残す", "指定フォルダ内のものを残す"};

// The list's column titles.
constexpr char kGroupColumnTitle[] = "グループ";
constexpr char kPathColumnTitle[] = "パス";
constexpr char kKindColumnTitle[] = "種類";
constexpr char kSizeColumnTitle[] = "サイズ";
constexpr char kTimeColumnTitle[] = "更新日時";
constexpr char kResultColumnTitle[] = "結果";

// A group's header in the list: its number, then how many members it has.
constexpr char kGroupHeaderFormat[] = "グループ %u（%u 件）";

// The folder dialogs' titles: the folder to search, the folder whose files are kept.
constexpr char kSearchFolderDialogTitle[] = "重複を探すフォルダ";
constexpr char kKeepFolderDialogTitle[] = "残すファイルのあるフォルダ";

// The summary line and the boxes around a scan.
constexpr char kFolderNotOpenedText[] = "フォルダを開けませんでした";
constexpr char kScanNotStartedText[] = "調べ始められませんでした";
constexpr char kScanStartedText[] = "調べています...";
constexpr char kScanOutOfMemoryText[] = "メモリが足りず、調べ終えられませんでした";
constexpr char kScanInternalFailureText[] = "内部の誤りで、調べ終えられませんでした";
constexpr char kScanCancelledText[] = "中止しました";
// Groups, incomplete copies, the media groups when they were looked for (kMediaGroupsFoundFormat
// or ""), unreadable files, then the files looked at.
constexpr char kFoundSummaryFormat[] =
    "重複 %u グループ、不完全なコピー %u 件%s、読めないもの %u 件（%u ファイルを調べました）";
constexpr char kMediaGroupsFoundFormat[] = "、メタデータ違い %u グループ";

// The summary line and the boxes around a move.
// Moved, left because changed, not movable.
constexpr char kMoveSummaryFormat[] =
    "移動 %u 件、変更されたため残した %u 件、移動できなかった %u 件";
// Appended when some groups were left alone.
constexpr char kGroupsLeftFormat[] = "、残すファイルを確かめられず手を付けなかったグループ %u 件";
constexpr char kMoveQuestionFormat[] = "%u 個のファイルをごみ箱へ移動しますか？";
constexpr char kGroupKeepsNothingFormat[] =
    "グループ %d はすべてにチェックが付いています。少なくとも1つ残してください。";
