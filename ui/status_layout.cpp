// The status bar's arithmetic: part edges, placement, pane 1's colour and origin, the text slots.
#include "ui/status_layout.h"

#include "base/bounded_text.h"

// Does the status bar's arithmetic without calling Windows and fills the pane text slots. Only the
// first edge depends on the width: 580 gives {490, -1}.
void ComputeStatusParts(int32_t statusWidth, int32_t edges[2]) {
  edges[0] = statusPartEdges[0] + statusWidth;
  edges[1] = statusPartEdges[1];
}

ControlRect StatusBarRect(int32_t clientLeft, int32_t clientRight, int32_t clientBottom,
                          int32_t statusBarHeight) {
  return {clientLeft, clientBottom - statusBarHeight, clientRight - clientLeft, statusBarHeight};
}

uint32_t PaneTextColor(int32_t runningJobs) {
  return runningJobs != 0 ? kRunningTextColor : kIdleTextColor;
}

PixelPoint PaneTextOrigin(int32_t itemLeft, int32_t itemTop) { return {itemLeft, itemTop + 2}; }

bool StorePaneText(char (*slots)[kPathSize], uintptr_t pane, const char* text) {
  // Checked before pane is used as an index; the whole number must match, so 0x1001 is refused
  // too.
  if (pane != kDrawnPane) return false;
  CopyTextCut(slots[pane], kPathSize, text);
  return true;
}
