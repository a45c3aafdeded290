// The main window's tracking limits: fixed height, width down to the bare frame.
#include "ui/track_limits.h"

TrackSize MeasureTrackSize(int32_t windowWidth, int32_t windowHeight, int32_t clientWidth) {
  return {windowHeight, windowWidth - clientWidth};
}

void ApplyTrackSize(const TrackSize& size, PixelPoint& minTrack, PixelPoint& maxTrack) {
  minTrack.x = size.frameWidth;
  minTrack.y = size.creationHeight;
  if (size.creationHeight > 0) maxTrack.y = size.creationHeight;
}
