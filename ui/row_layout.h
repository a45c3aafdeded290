// Where each control of a band goes for a given client width.
#pragma once

#include <cstdint>

#include "ui/control_table.h"

struct ControlRect {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};

struct PixelPoint {
  int32_t x;
  int32_t y;
};

// Fills rects[0 .. row.count - 1]: side by side from clientLeft, each control a
// share of clientWidth by its weight; the division remainders stay empty at the
// right. The combo box is six bands high so that its list has room to drop down.
void ComputeRowGeometry(const ControlRow& row, int32_t clientLeft, int32_t clientWidth,
                        ControlRect* rects);
