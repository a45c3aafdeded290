// The folder history list and the ways a folder gets into it; opening folders and starting tools.
#pragma once

#include <windows.h>

struct AppContext;

// Puts text at the top of the history list and selects it; an equal entry (ignoring case) goes.
void AddToHistory(const char* text);

// The selected entry's text into a 260-byte buffer; "" and false when nothing is selected.
bool ReadSelectedEntry(char* text);

// At window creation: the command-line folder, without "*.*" or a file name, into the list.
void AddCommandLineFolder(AppContext& context);

LRESULT OnDropFiles(HWND window, WPARAM wParam);
LRESULT OnContextMenu(HWND window, WPARAM wParam, LPARAM lParam);

void OnBrowseFolder(HWND window);
int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM argument, LPARAM data);
void CenterOnScreen(HWND window);

// Opens the selected folder, or its parent, in the file manager.
void OnOpenFolder(bool parent);

// Starts the tool at toolPath on the selected folder.
void OnLaunchTool(HWND window, const char* toolPath);
void LaunchTool(HWND owner, const char* toolPath, const char* folderText);
