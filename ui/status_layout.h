// The status bar's arithmetic: part edges, placement, pane 1's colour and origin, the text slots.
#pragma once

#include <cstdint>

#include "base/options.h"
#include "ui/row_layout.h"

// Added to the status bar's client width for pane 0's right edge; -1 runs pane 1 to the border.
constexpr int32_t statusPartEdges[2] = {-90, -1};

constexpr uintptr_t kPaneCount = 2;
// The only pane the main window draws and the only one a job writes to.
constexpr uintptr_t kDrawnPane = 1;

// Colours as the GDI packs them (0x00BBGGRR).
constexpr uint32_t kRunningTextColor = 0x000000FF;  // red
constexpr uint32_t kIdleTextColor = 0x00000000;     // black

// {width - 90, -1}; a bar narrower than 90 pixels gets a negative first edge as it is.
void ComputeStatusParts(int32_t statusWidth, int32_t edges[2]);

// Along the bottom of the parent's client area, as wide as it and statusBarHeight high.
ControlRect StatusBarRect(int32_t clientLeft, int32_t clientRight, int32_t clientBottom,
                          int32_t statusBarHeight);

// Red while any job thread runs, black otherwise.
uint32_t PaneTextColor(int32_t runningJobs);

// The text starts at the pane's left edge, 2 pixels below its top.
PixelPoint PaneTextOrigin(int32_t itemLeft, int32_t itemTop);

// Copies text into slots[pane], cut to 259 bytes at a character boundary.
// Only the drawn pane is taken: for any other number nothing changes and the result is false.
bool StorePaneText(char (*slots)[kPathSize], uintptr_t pane, const char* text);
