// The folder dialog: the chosen folder goes into the history list.
#include "ui/folder_dialog.h"

#include <shlobj.h>

#include "base/app_context.h"
#include "base/start_folder_windows.h"
#include "ui/folder_history.h"
#include "ui/folder_history_rules.h"
#include "ui/window_texts.h"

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
  PixelPoint origin =
      CenteredOrigin(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), width, height);
  MoveWindow(window, origin.x, origin.y, width, height, FALSE);
}
