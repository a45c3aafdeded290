// Tracking limits: the height stays at its creation value, the width may shrink to the frame.
#include "ui/track_limits.h"

#include <gtest/gtest.h>

namespace {

TEST(TrackLimits, RecordsHeightAndFrameWidth) {
  const TrackSize size = MeasureTrackSize(600, 200, 584);
  EXPECT_EQ(200, size.creationHeight);
  EXPECT_EQ(16, size.frameWidth);
}

TEST(TrackLimits, FixesTheHeightAndLeavesTheMaximumWidthAlone) {
  struct Case {
    TrackSize size;
    PixelPoint proposedMax;
    PixelPoint min;
    PixelPoint max;
  };
  const Case cases[] = {
      {{200, 16}, {1296, 1040}, {16, 200}, {1296, 200}},
      {{200, 8}, {800, 150}, {8, 200}, {800, 200}},
      // Nothing recorded yet: 0 x 0, and the proposed maximum height is kept.
      {{0, 0}, {1296, 1040}, {0, 0}, {1296, 1040}},
  };
  for (const Case& c : cases) {
    PixelPoint minTrack = {123, 456};
    PixelPoint maxTrack = c.proposedMax;
    ApplyTrackSize(c.size, minTrack, maxTrack);
    EXPECT_EQ(c.min.x, minTrack.x);
    EXPECT_EQ(c.min.y, minTrack.y);
    EXPECT_EQ(c.max.x, maxTrack.x);
    EXPECT_EQ(c.max.y, maxTrack.y);
  }
}

}  // namespace
