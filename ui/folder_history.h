// The folder history list: adding to it, reading its selection, the start line's folder.
#pragma once

#include <windows.h>

struct AppContext;

// The main window's history list, which the record's main window holds; null once it is gone.
HWND HistoryCombo();

// Puts text at the top of the history list and selects it; an equal entry (ignoring case) goes.
void AddToHistory(const char* text);

// The selected entry's text into a 260-byte buffer; "" and false when nothing is selected.
bool ReadSelectedEntry(char* text);

// At window creation: the command-line folder, without "*.*" or a file name, into the list.
void AddCommandLineFolder(AppContext& context);
