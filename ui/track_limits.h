// The main window's tracking limits: fixed height, width down to the bare frame.
#pragma once

#include <cstdint>

#include "ui/row_layout.h"

struct TrackSize {
  int32_t creationHeight;  // outer height when the window was made
  int32_t frameWidth;      // outer width minus client width
};

// The values recorded once, from the outer size and the client width at creation.
TrackSize MeasureTrackSize(int32_t windowWidth, int32_t windowHeight, int32_t clientWidth);

// Applies the limits to what the system proposed. Before anything was recorded
// (all zero) the minimum becomes 0 x 0 and the maximum height stays as proposed.
void ApplyTrackSize(const TrackSize& size, PixelPoint& minTrack, PixelPoint& maxTrack);
