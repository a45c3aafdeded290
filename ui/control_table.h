// The main window's 22 controls as constant data, one table per 26-pixel band.
#pragma once

#include <cstdint>

struct ControlSpec {
  int32_t weight;
  char caption[32];
  int32_t id;
  char className[32];
  uint32_t style;  // WS_CHILD and WS_VISIBLE are added at creation
  int32_t initialCheck;
  char tooltip[40];  // empty: the caption is the tooltip
};

// A window handle as this layer sees it; the window side stores its HWNDs here.
using ControlHandle = void*;

struct ControlRow {
  const ControlSpec* specs;
  int32_t count;
  int32_t top;
  int32_t bottom;
};

constexpr int32_t kRowCount = 5;
constexpr int32_t kControlCount = 22;
constexpr int32_t kMaxRowControls = 5;
constexpr int32_t kBandHeight = 26;

// Extended style of every control: labels and buttons get the sunken edge too.
constexpr uint32_t kControlExStyle = 0x200;         // WS_EX_CLIENTEDGE
constexpr uint32_t kControlBaseStyle = 0x50000000;  // WS_CHILD | WS_VISIBLE

// The five bands from the top of the client area, in creation order. The live
// handles are the window's own (MainWindowState), not the table's.
extern const ControlRow controlRows[kRowCount];

// The table line with this identifier, or null.
const ControlSpec* FindControlSpec(int32_t id);
