// Row geometry: weighted shares of the client width, remainders left empty, the tall combo box.
#include "ui/row_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks ComputeRowGeometry against rectangles worked out by hand, against a bound on the width
// left over, and on a row made up here. The tables index controlRows, so they depend on its order,
// weights and bands. ExpectRects compares field by field and names the row and control in a
// failure.
struct RowCase {
  int32_t row;
  int32_t clientWidth;
  ControlRect expected[kMaxRowControls];
};

// Row 0 at 584: a fifth is 116 and four fifths are 467, which leaves 1 pixel. Its second control
// is 6 * 26 = 156 high.
const RowCase kRowCases[] = {
    {0, 584, {{0, 0, 116, 26}, {116, 0, 467, 156}}},
    {0, 599, {{0, 0, 119, 26}, {119, 0, 479, 156}}},
    {0, 0, {{0, 0, 0, 26}, {0, 0, 0, 156}}},
    {1,
     584,
     {{0, 26, 116, 26},
      {116, 26, 116, 26},
      {232, 26, 116, 26},
      {348, 26, 116, 26},
      {464, 26, 116, 26}}},
    {2,
     584,
     {{0, 52, 116, 26},
      {116, 52, 116, 26},
      {232, 52, 116, 26},
      {348, 52, 116, 26},
      {464, 52, 116, 26}}},
    {3,
     599,
     {{0, 78, 119, 26},
      {119, 78, 119, 26},
      {238, 78, 119, 26},
      {357, 78, 119, 26},
      {476, 78, 119, 26}}},
    {4,
     599,
     {{0, 104, 119, 26},
      {119, 104, 119, 26},
      {238, 104, 119, 26},
      {357, 104, 119, 26},
      {476, 104, 119, 26}}},
    {4, 0, {{0, 104, 0, 26}, {0, 104, 0, 26}, {0, 104, 0, 26}, {0, 104, 0, 26}, {0, 104, 0, 26}}},
};

void ExpectRects(const ControlRect* expected, const ControlRect* actual, int32_t count,
                 const std::string& label) {
  for (int32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(label + " control " + std::to_string(i));
    EXPECT_EQ(expected[i].x, actual[i].x);
    EXPECT_EQ(expected[i].y, actual[i].y);
    EXPECT_EQ(expected[i].width, actual[i].width);
    EXPECT_EQ(expected[i].height, actual[i].height);
  }
}

TEST(RowGeometry, SharesTheClientWidthByWeight) {
  for (const RowCase& c : kRowCases) {
    ControlRect rects[kMaxRowControls] = {};
    ComputeRowGeometry(controlRows[c.row], 0, c.clientWidth, rects);
    ExpectRects(c.expected, rects, controlRows[c.row].count,
                "row " + std::to_string(c.row) + " width " + std::to_string(c.clientWidth));
  }
}

TEST(RowGeometry, RemaindersStayEmptyAtTheRightEnd) {
  const int32_t widths[] = {584, 599, 600, 1, 4, 1000};
  for (int32_t width : widths) {
    for (const ControlRow& row : controlRows) {
      ControlRect rects[kMaxRowControls] = {};
      ComputeRowGeometry(row, 0, width, rects);
      const ControlRect& last = rects[row.count - 1];
      int32_t used = last.x + last.width;
      EXPECT_LE(used, width);
      // Each truncated share loses less than a pixel and the losses add up to a whole number, so
      // at most row.count - 1 pixels stay free. Five equal shares of 584 use 580, just the lower
      // bound.
      EXPECT_GE(used, width - (row.count - 1)) << width;
    }
  }
}

TEST(RowGeometry, StartsAtTheClientLeftEdge) {
  ControlRect rects[kMaxRowControls] = {};
  // The left edge shifts x alone; the shares still come from 584, so the last control starts at 10
  // + 4 * 116.
  ComputeRowGeometry(controlRows[1], 10, 584, rects);
  EXPECT_EQ(10, rects[0].x);
  EXPECT_EQ(10 + 464, rects[4].x);
  EXPECT_EQ(116, rects[4].width);
}

TEST(RowGeometry, OnlyAnExactComboBoxGetsTheTallHeight) {
  // A combo box that is not first, and a class name that differs only in case.
  const ControlSpec specs[] = {
      {2, "a", 1, "Static", 0, 0, ""},
      {1, "", 2, "ComboBox", 0, 0, ""},
      {1, "", 3, "combobox", 0, 0, ""},
      {3, "b", 4, "Button", 0, 0, ""},
  };
  // The weights add up to 7, so a width of 70 gives 10 pixels per unit. The band is 60 - 40 = 20
  // high and the exact class name gets 6 * 20 = 120.
  const ControlRow row = {specs, 4, 40, 60};
  ControlRect rects[4] = {};
  ComputeRowGeometry(row, 0, 70, rects);
  const ControlRect expected[] = {
      {0, 40, 20, 20}, {20, 40, 10, 120}, {30, 40, 10, 20}, {40, 40, 30, 20}};
  ExpectRects(expected, rects, 4, "mixed row");
}

}  // namespace
