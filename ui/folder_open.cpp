// The selected folder, or its parent, opened in the file manager.
#include "ui/folder_open.h"

#include <shellapi.h>

#include "base/app_context.h"
#include "ui/folder_history.h"
#include "ui/folder_history_rules.h"

void OnOpenFolder(bool parent) {
  if (IsBusy(*appContext)) return;
  char path[kPathSize] = {};
  GetWindowTextA(HistoryCombo(), path, sizeof(path));
  RemoveTrailingBackslash(path);
  if (parent) RemoveLastComponent(path);
  ShellExecuteA(nullptr, "explore", path, nullptr, nullptr, SW_SHOWNORMAL);
}
