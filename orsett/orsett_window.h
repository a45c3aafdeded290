// Orsett's window: the chosen folder's duplicate groups in a list with check marks, and the move.
#pragma once

#include <windows.h>

// The controls, for the layout and for the tests that drive the window.
enum OrsettControlId {
  IDC_ORSETT_FOLDER = 101,      // button: choose a folder
  IDC_ORSETT_SUBFOLDERS = 102,  // check box: subfolders too
  IDC_ORSETT_KEEP_RULE = 103,   // combo box: which file of a group is kept
  IDC_ORSETT_PATH = 104,        // static: the folder shown
  IDC_ORSETT_LIST = 105,        // list view: the groups
  IDC_ORSETT_MOVE = 106,        // button: to the recycle bin
  IDC_ORSETT_CANCEL = 107,      // button: stop the scan
  IDC_ORSETT_PROGRESS = 108,    // progress bar
  IDC_ORSETT_SUMMARY = 109,     // static: the summary line
  IDC_ORSETT_MEDIA = 110,       // check box: the same recordings with other metadata too
};

// Answers nonzero while a scan runs; any process may ask.
constexpr UINT WM_ORSETT_SCANNING = WM_APP + 20;

// The list view's columns.
enum OrsettColumn {
  kColumnGroup = 0,
  kColumnPath,
  kColumnKind,
  kColumnSize,
  kColumnTime,
  kColumnResult
};

bool RegisterOrsettClass(HINSTANCE instance);

// The window "Orsett"; with a folder (a full path) it scans it at once.
HWND CreateOrsettWindow(HINSTANCE instance, HFONT font, const char* folder, bool includeSubfolders);

// Orsett.exe's whole run, its command line read wide: --list without a window, --version,
// else the window and its message loop.
int RunOrsett(HINSTANCE instance);
