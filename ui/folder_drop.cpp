// Folders dropped on the main window go into its history list.
#include "ui/folder_drop.h"

#include <shellapi.h>

#include "base/app_context.h"
#include "base/bounded_text.h"
#include "base/shift_jis_path.h"
#include "base/start_folder_windows.h"
#include "ui/folder_history.h"
#include "ui/folder_history_rules.h"
#include "ui/window_texts.h"

namespace {

// Read wide: DragQueryFileA best-fits a name and cuts a long path, and either may name another
// folder that exists. An item too long is skipped; one whose name is not exact is refused aloud.
void AddDroppedItem(HWND window, HDROP drop, UINT index) {
  TakenFolder item = TakeDroppedItem(drop, index);
  if (item.refusal == FolderRefusal::TooLong) return;
  if (item.refusal != FolderRefusal::None) {
    ShowFolderRefusal(window, kNorvaneCaption, item);
    return;
  }
  char path[kPathSize] = {};
  CopyText(path, sizeof(path), item.path);
  CleanDroppedPath(path, IsExistingFile(path));
  AddToHistory(path);
  SetFocus(HistoryCombo());
}

}  // namespace

LRESULT OnDropFiles(HWND window, WPARAM wParam) {
  HDROP drop = reinterpret_cast<HDROP>(wParam);
  if (!IsBusy(*appContext)) {
    UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) AddDroppedItem(window, drop, i);
  }
  DragFinish(drop);
  return 0;
}
