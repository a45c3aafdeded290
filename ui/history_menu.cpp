// The history list's context menu: the folder dialog, opening folders, the sibling tools.
#include "ui/history_menu.h"

#include "base/app_context.h"
#include "ui/folder_history.h"
#include "ui/folder_history_rules.h"

namespace {

void AppendMenuEntry(HMENU menu, const HistoryMenuEntry& entry) {
  MENUITEMINFOA item = {};
  item.cbSize = sizeof(item);
  if (entry.text == nullptr) {
    item.fMask = MIIM_FTYPE;
    item.fType = MFT_SEPARATOR;
  } else {
    item.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE | MIIM_DATA;
    item.dwTypeData = const_cast<char*>(entry.text);
    item.wID = entry.id;
    item.fState = MFS_ENABLED | MFS_UNCHECKED;
    item.dwItemData = 0;
  }
  // 0xFFFFFFFF taken as an identifier matches no entry, so the new one goes last.
  InsertMenuItemA(menu, 0xFFFFFFFF, FALSE, &item);
}

// From the keyboard the message carries (-1, -1): open below the history list's left edge.
POINT MenuPosition(LPARAM lParam) {
  POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  if (at.x == -1 && at.y == -1) {
    RECT list;
    GetWindowRect(HistoryCombo(), &list);
    at = {list.left, list.bottom};
  }
  return at;
}

}  // namespace

LRESULT OnContextMenu(HWND window, WPARAM wParam, LPARAM lParam) {
  if (IsBusy(*appContext) || reinterpret_cast<HWND>(wParam) != HistoryCombo()) {
    return DefWindowProcA(window, WM_CONTEXTMENU, wParam, lParam);
  }
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return 1;
  const HistoryMenuEntry* shown[6];
  int count = ComposeHistoryMenu(appContext->dedupToolPath[0] != '\0',
                                 appContext->resizeToolPath[0] != '\0', shown);
  for (int i = 0; i < count; ++i) AppendMenuEntry(menu, *shown[i]);
  SetForegroundWindow(window);
  POINT at = MenuPosition(lParam);
  TrackPopupMenu(menu, 0, at.x, at.y, 0, window, nullptr);
  DestroyMenu(menu);
  return 1;
}
