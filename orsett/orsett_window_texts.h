// What Orsett's window writes in its list and its summary line, as platform-free rules.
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
