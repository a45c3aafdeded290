// The texts a job writes into the status bar and the result fields.
#pragma once

#include <cstddef>
#include <cstdint>

// Each formats into out (size bytes) and returns false, with out empty, when the text does not fit.

// "カウント=%d 対象=%d 削除=%d %s": a faulty file that was acted on.
bool FormatProgressLine(char* out, size_t size, int32_t scanned, int32_t target, int32_t deleted,
                        const char* path);

// "カウント=%d 対象=%d 削除=%d 失敗=%d": the end of a check job.
bool FormatSummaryLine(char* out, size_t size, int32_t scanned, int32_t target, int32_t deleted,
                       int32_t failed);

// "対象=%d" and "削除=%d": the result fields.
bool FormatTargetResult(char* out, size_t size, int32_t target);
bool FormatDeleteResult(char* out, size_t size, int32_t deleted);

// "thread=%d": the running jobs, for pane 1.
bool FormatThreadText(char* out, size_t size, int32_t runningJobs);
