// The folder history list: adding to it, reading its selection, the start line's folder.
#include "ui/folder_history.h"

#include "base/app_context.h"
#include "base/bounded_text.h"
#include "base/shift_jis_path.h"
#include "ui/folder_history_rules.h"
#include "ui/main_window.h"

namespace {

// Keeps the main window's folder history in a combo box. AddToHistory passes the box as an untyped
// pointer, with four small functions that send it messages, to AddToHistoryList, which decides the
// order of the steps. The box is looked up through appContext on each use, so the main window and
// its state must exist before an entry is added.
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

}  // namespace

HWND HistoryCombo() {
  const MainWindowState* state = MainWindowStateOf(appContext->mainWindow);
  return state != nullptr ? state->historyCombo : nullptr;
}

bool ReadSelectedEntry(char* text) {
  text[0] = '\0';
  LRESULT index = SendMessageA(HistoryCombo(), CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives -1 when nothing is selected.
  if (index < 0) return false;
  // The length leaves out the terminating null, so a text of exactly kPathSize bytes is already
  // too long.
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
  // Edits the record's own folder, so later readers see the cleaned path too.
  CleanCommandLineFolder(context.folder, IsExistingFile);
  char entry[kPathSize];
  CopyText(entry, sizeof(entry), context.folder);
  AddToHistory(entry);
}
