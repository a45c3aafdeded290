// The window's texts.
#include "orsett_window_texts.h"

#include <gtest/gtest.h>

namespace {

TEST(OrsettWindowTexts, ResultsAndKinds) {
  const struct {
    MoveResult result;
    bool checked;
    const char* text;
  } cases[] = {
      {MoveResult::None, true, "移動する"},
      {MoveResult::None, false, "残す"},
      {MoveResult::Moved, false, "ごみ箱へ移動しました"},
      {MoveResult::Changed, false, "変更されたため残しました"},
      {MoveResult::KeptChanged, false, "残すファイルが変わったため残しました"},
      {MoveResult::KeptDiffers, false, "残すファイルと中身が合わないため残しました"},
      {MoveResult::Failed, true, "移動できませんでした"},
  };
  // The last row passes Failed with a check mark and the rows from Moved on pass none, because the
  // mark chooses the text only while the result is None.
  for (const auto& c : cases) EXPECT_STREQ(MoveResultText(c.result, c.checked), c.text) << c.text;
  EXPECT_STREQ(KindText(false), "完全");
  EXPECT_STREQ(KindText(true), "不完全なコピー");
  EXPECT_STREQ(KindText(false, true), "完全・索引あり");
  // An incomplete copy reads as one even with a keyframe index, since KindText tests incomplete
  // first.
  EXPECT_STREQ(KindText(true, true), "不完全なコピー");
  // Groups are passed counted from zero and shown counted from one, so 0 reads as 1 and 11 as 12.
  EXPECT_EQ(GroupColumnText(0, false), "1 同じ中身");
  EXPECT_EQ(GroupColumnText(11, true), "12 メタデータ違い");
  EXPECT_STREQ(kMediaCheckBoxText, "メタデータ違いの同じ録画もまとめる");
}

// 6,416 files whose comparing opened 11,517 times: the line counts the files.
TEST(OrsettWindowTexts, ProgressCountsFilesAndShowsTheBytesInUnits) {
  // The sizes use decimal units: 3,300,000,000 bytes divided by 1,000,000,000 gives 3.3 GB.
  EXPECT_EQ(ScanProgressText(6416, 3300000000ull),
            "調べています: 6416 ファイル、3.3 GB 読みました");
  EXPECT_EQ(ScanProgressText(0, 0), "調べています: 0 ファイル、0 B 読みました");
}

}  // namespace
