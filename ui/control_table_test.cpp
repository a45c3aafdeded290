// The control table holds the 22 controls with their exact bytes, identifiers and styles.
#include "ui/control_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks the table of window controls against a second copy written out by hand. The first test
// walks the rows of controlRows and the flat list kExpected in step, so an entry's place in the
// list is its place in creation order, and it also looks each identifier up through
// FindControlSpec. The other two tests check rules that span a row: bands that touch, and one
// group start and one checked button per option row. The tests only read the tables, so their
// order does not matter.
struct ExpectedControl {
  int32_t row;
  int32_t id;
  const char* className;
  const char* caption;  // Shift-JIS bytes, written out so the check does not lean on the compiler
  int32_t weight;
  uint32_t style;
  int32_t initialCheck;
};

// Sorted by row, then by place within the row, because the test reads the list with one running
// index.
const ExpectedControl kExpected[] = {
    {0, 1094, "Static", "\x8f\x88\x97\x9d\x83\x70\x83\x58", 1, 0x200, 0},  // 処理パス
    {0, 1136, "ComboBox", "", 4, 0x210043, 0},
    {1, 1088, "Static", "\x91\xce\x8f\xdb\x93\xfa\x95\x74", 1, 0x200, 0},    // 対象日付
    {1, 1056, "Button", "\x96\x7b\x93\xfa\x88\xc8\x8d\x7e", 1, 0x20C09, 1},  // 本日以降
    {1, 1057, "Button", "\x91\x4f\x93\xfa\x88\xc8\x8d\x7e", 1, 0xC09, 0},    // 前日以降
    {1, 1058, "Button", "\x91\x53\x95\x94", 1, 0xC09, 0},                    // 全部
    {1, 1089, "Static", "", 1, 0x200, 0},
    {2, 1090, "Static", "DurationMargin", 1, 0x200, 0},
    {2, 1059, "Button",
     "Default("
     "\x82\x51\x95\x62"
     ")",
     1, 0x20C09, 1},                                               // Default(２秒)
    {2, 1060, "Button", "\x82\x50\x82\x4f\x95\x62", 1, 0xC09, 0},  // １０秒
    {2, 1061, "Button", "\x82\x55\x82\x4f\x95\x62", 1, 0xC09, 0},  // ６０秒
    {2, 1091, "Static", "", 1, 0x200, 0},
    {3, 1092, "Static", "\x83\x47\x83\x89\x81\x5b\x83\x74\x83\x40\x83\x43\x83\x8b", 1, 0x200, 0},
    {3, 1062, "Button", "\x8d\xed\x8f\x9c", 1, 0x20C09, 1},  // 削除
    {3, 1063, "Button", "MessageBox", 1, 0xC09, 0},
    {3, 1064, "Button", "CountOnly", 1, 0xC09, 0},
    {3, 1093, "Static", "", 1, 0x200, 0},
    {4, 1033, "Button", "\x83\x74\x83\x48\x83\x8b\x83\x5f", 1, 0xF00, 0},  // フォルダ
    {4, 1028, "Button", "\x8a\x4a\x8e\x6e", 1, 0xF00, 0},                  // 開始
    {4, 3, "Button", "\x92\x86\x8e\x7e", 1, 0xF00, 0},                     // 中止
    {4, 2, "Button", "\x8f\x49\x97\xb9", 1, 0xF00, 0},                     // 終了
    {4, 9, "Button", "\x83\x6f\x81\x5b\x83\x57\x83\x87\x83\x93\x8f\xee\x95\xf1", 1, 0xF00, 0},
};
// The bounds check in the first test compares with kControlCount, which is the length of this list
// only because of this assertion.
static_assert(sizeof(kExpected) / sizeof(kExpected[0]) == kControlCount, "one line per control");

TEST(ControlTable, HoldsEveryControlInCreationOrder) {
  // Not reset between rows: row 0 takes entries 0 and 1, so row 1 starts at 2.
  int32_t next = 0;
  for (int32_t r = 0; r < kRowCount; ++r) {
    const ControlRow& row = controlRows[r];
    for (int32_t i = 0; i < row.count; ++i, ++next) {
      // Stops the test, since a table with too many controls would otherwise read past the end of
      // kExpected.
      ASSERT_LT(next, kControlCount);
      const ExpectedControl& want = kExpected[next];
      const ControlSpec& entry = row.specs[i];
      SCOPED_TRACE("control " + std::to_string(want.id));
      EXPECT_EQ(want.row, r);
      EXPECT_EQ(want.id, entry.id);
      EXPECT_STREQ(want.className, entry.className);
      EXPECT_EQ(std::string(want.caption), std::string(entry.caption));
      EXPECT_EQ(want.weight, entry.weight);
      EXPECT_EQ(want.style, entry.style);
      EXPECT_EQ(want.initialCheck, entry.initialCheck);
      EXPECT_STREQ("", entry.tooltip);
      // Compares addresses, so the lookup must return the table's own element. Two entries sharing
      // an identifier could not both pass.
      EXPECT_EQ(&entry, FindControlSpec(want.id));
    }
  }
  // Catches a table that is too short, which the loop alone would let through.
  EXPECT_EQ(kControlCount, next);
  EXPECT_EQ(nullptr, FindControlSpec(1027));  // the sweep command has no control
}

TEST(ControlTable, BandsFollowEachOtherWithoutAGap) {
  const int32_t counts[kRowCount] = {2, 5, 5, 5, 5};
  for (int32_t r = 0; r < kRowCount; ++r) {
    EXPECT_EQ(counts[r], controlRows[r].count) << r;
    // Row 2 runs from 52 to 78, and row 3 starts at 78.
    EXPECT_EQ(26 * r, controlRows[r].top) << r;
    EXPECT_EQ(26 * (r + 1), controlRows[r].bottom) << r;
  }
}

TEST(ControlTable, EachOptionRowIsOneGroupWithOneButtonChecked) {
  const uint32_t kGroup = 0x20000;  // WS_GROUP
  for (int32_t r = 1; r <= 3; ++r) {
    const ControlRow& row = controlRows[r];
    int32_t groups = 0;
    int32_t checked = 0;
    for (int32_t i = 0; i < row.count; ++i) {
      if (row.specs[i].style & kGroup) ++groups;
      checked += row.specs[i].initialCheck;
    }
    EXPECT_EQ(1, groups) << r;
    EXPECT_EQ(1, checked) << r;
    // Slot 0 is the row's label, so the first button is in slot 1. With the count of one above, no
    // later button can start a second group.
    EXPECT_NE(0u, row.specs[1].style & kGroup) << "the first radio button opens the group";
  }
}

}  // namespace
