// Starting a sibling tool (Orsett, Pellam) on a folder.
#pragma once

#include <windows.h>

// Starts the tool at toolPath on the selected folder.
void OnLaunchTool(HWND window, const char* toolPath);
void LaunchTool(HWND owner, const char* toolPath, const char* folderText);
