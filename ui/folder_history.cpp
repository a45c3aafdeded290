// The folder history list and the ways a folder gets into it; opening folders and starting tools.
#include "ui/folder_history.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "base/app_context.h"
#include "base/bounded_text.h"
#include "base/shift_jis_path.h"
#include "base/start_folder_windows.h"
#include "ui/folder_history_rules.h"
#include "ui/main_window.h"
#include "ui/window_texts.h"

namespace {

// The main window's history list, which the record's main window holds; null once it is gone.
HWND HistoryCombo() {
  const MainWindowState* state = MainWindowStateOf(appContext->mainWindow);
  return state != nullptr ? state->historyCombo : nullptr;
}

int FindInCombo(void* combo, const char* text) {
  return static_cast<int>(SendMessageA(static_cast<HWND>(combo), CB_FINDSTRINGEXACT, 0,
                                       reinterpret_cast<LPARAM>(text)));
}
void RemoveFromCombo(void* combo, int index) {
  SendMessageA(static_cast<HWND>(combo), CB_DELETESTRING, index, 0);
}
void InsertAtComboTop(void* combo, const char* text) {
  SendMessageA(static_cast<HWND>(combo), CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text));
}
void SelectComboTop(void* combo) { SendMessageA(static_cast<HWND>(combo), CB_SETCURSEL, 0, 0); }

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

bool ReadSelectedEntry(char* text) {
  text[0] = '\0';
  LRESULT index = SendMessageA(HistoryCombo(), CB_GETCURSEL, 0, 0);
  if (index < 0) return false;
  if (SendMessageA(HistoryCombo(), CB_GETLBTEXTLEN, index, 0) >= static_cast<LRESULT>(kPathSize))
    return false;
  SendMessageA(HistoryCombo(), CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
  return true;
}

void AddToHistory(const char* text) {
  HistoryListOps ops = {HistoryCombo(), FindInCombo, RemoveFromCombo, InsertAtComboTop,
                        SelectComboTop};
  AddToHistoryList(ops, text);
}

void AddCommandLineFolder(AppContext& context) {
  if (context.folder[0] == '\0') return;
  CleanCommandLineFolder(context.folder, IsExistingFile);
  char entry[kPathSize];
  CopyText(entry, sizeof(entry), context.folder);
  AddToHistory(entry);
}

LRESULT OnDropFiles(HWND window, WPARAM wParam) {
  HDROP drop = reinterpret_cast<HDROP>(wParam);
  if (!IsBusy(*appContext)) {
    UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) AddDroppedItem(window, drop, i);
  }
  DragFinish(drop);
  return 0;
}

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

void OnBrowseFolder(HWND window) {
  if (IsBusy(*appContext)) return;
  char displayName[kPathSize] = {};
  char initialSelection[kPathSize] = {};
  ReadSelectedEntry(initialSelection);  // the dialog opens on the folder the list shows

  BROWSEINFOA browse = {};
  browse.hwndOwner = window;
  browse.pszDisplayName = displayName;
  browse.lpszTitle = kFolderDialogTitle;
  browse.ulFlags = BIF_RETURNONLYFSDIRS;
  browse.lpfn = BrowseCallback;
  browse.lParam = reinterpret_cast<LPARAM>(initialSelection);
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&browse);
  if (chosen == nullptr) return;
  // The wide path: SHGetPathFromIDListA best-fits a name the code page cannot hold.
  TakenFolder folder = TakeChosenFolder(chosen);
  ILFree(chosen);
  if (folder.refusal != FolderRefusal::None) {
    ShowFolderRefusal(window, kNorvaneCaption, folder);
  } else if (folder.path[0] != '\0') {
    AddToHistory(folder.path);
  }
}

int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED) {
    CenterOnScreen(dialog);
    SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, data);
  }
  return 0;
}

void CenterOnScreen(HWND window) {
  RECT outer;
  GetWindowRect(window, &outer);
  int width = outer.right - outer.left;
  int height = outer.bottom - outer.top;
  Point origin =
      CenteredOrigin(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), width, height);
  MoveWindow(window, origin.x, origin.y, width, height, FALSE);
}

void OnOpenFolder(bool parent) {
  if (IsBusy(*appContext)) return;
  char path[kPathSize] = {};
  GetWindowTextA(HistoryCombo(), path, sizeof(path));
  RemoveTrailingBackslash(path);
  if (parent) RemoveLastComponent(path);
  ShellExecuteA(nullptr, "explore", path, nullptr, nullptr, SW_SHOWNORMAL);
}

void OnLaunchTool(HWND window, const char* toolPath) {
  char folder[kPathSize];
  if (!ReadSelectedEntry(folder)) return;
  LaunchTool(window, toolPath, folder);
}

void LaunchTool(HWND owner, const char* toolPath, const char* folderText) {
  if (!PathFileExistsA(toolPath) || PathIsDirectoryA(toolPath)) return;
  char parameters[kPathSize];
  if (!BuildToolParameters(folderText, parameters, sizeof(parameters))) return;

  // With SEE_MASK_INVOKEIDLIST some shells take the item from lpIDList alone, so
  // the tool is named both ways.
  PIDLIST_ABSOLUTE item = ILCreateFromPathA(toolPath);
  SHELLEXECUTEINFOA launch = {};
  launch.cbSize = sizeof(launch);
  launch.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_INVOKEIDLIST;
  launch.hwnd = owner;
  launch.lpFile = toolPath;
  launch.lpParameters = parameters;
  launch.nShow = SW_SHOWNORMAL;
  launch.lpIDList = item;
  ShellExecuteExA(&launch);
  if (launch.hProcess != nullptr) CloseHandle(launch.hProcess);
  if (item != nullptr) ILFree(item);
}
