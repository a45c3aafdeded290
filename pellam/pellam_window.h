// Pellam's window: the FLV files of a folder in a list, repair and split of the selected ones.
#pragma once

#include <windows.h>

#include <string>

#include "base/start_folder_windows.h"

// Control ids, for the window and for the tests that drive it.
enum PellamControl : int {
  IDC_PELLAM_FOLDER = 101,  // 「フォルダ」
  IDC_PELLAM_PATH = 102,    // the folder being shown
  IDC_PELLAM_LIST = 103,    // the files: name, folder, size, length, verdict
  IDC_PELLAM_REPAIR = 104,  // 「修復」
  IDC_PELLAM_SPLIT = 105,   // 「分割」
  IDC_PELLAM_LIMIT = 106,   // the split's size or length
  IDC_PELLAM_PROGRESS = 107,
  IDC_PELLAM_CANCEL = 108,   // 「中止」
  IDC_PELLAM_STATUS = 109,   // how many files, and whether the listing is done
  IDC_PELLAM_RESULTS = 110,  // one line per result
};

constexpr char kPellamWindowClass[] = "Pellam";

// Shows the window on folder (an empty list when there is none or it was refused, which a box
// then says) and runs it until it closes.
int RunPellamWindow(HINSTANCE instance, const TakenFolder& folder, bool includeSubfolders);
