// The history list's context menu: the folder dialog, opening folders, the sibling tools.
#pragma once

#include <windows.h>

// Shows the menu for the history list; any other window's message goes to the default procedure.
LRESULT OnContextMenu(HWND window, WPARAM wParam, LPARAM lParam);
