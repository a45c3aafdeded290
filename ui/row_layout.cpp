// Where each control of a band goes for a given client width.
#include "ui/row_layout.h"

#include <cstring>

namespace {

// Splits a band's width among its controls by weight, from left to right. The sum of the weights
// divides every share, so a row with controls needs a total other than zero.
constexpr int32_t kComboBandsHigh = 6;

int32_t TotalWeight(const ControlRow& row) {
  int32_t total = 0;
  for (int32_t i = 0; i < row.count; ++i) total += row.specs[i].weight;
  return total;
}

int32_t ControlHeight(const ControlSpec& entry, int32_t bandHeight) {
  if (std::strcmp(entry.className, "ComboBox") == 0) return kComboBandsHigh * bandHeight;
  return bandHeight;
}

}  // namespace

void ComputeRowGeometry(const ControlRow& row, int32_t clientLeft, int32_t clientWidth,
                        ControlRect* rects) {
  const int32_t total = TotalWeight(row);
  const int32_t bandHeight = row.bottom - row.top;
  int32_t x = clientLeft;
  for (int32_t i = 0; i < row.count; ++i) {
    // Multiplied first, then truncated: weight 1 of 5 at 584 gives 116, weight 4 gives 467.
    const int32_t width = row.specs[i].weight * clientWidth / total;
    rects[i] = {x, row.top, width, ControlHeight(row.specs[i], bandHeight)};
    x += width;
  }
}
