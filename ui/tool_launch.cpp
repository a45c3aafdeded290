// Starting a sibling tool (Orsett, Pellam) on a folder.
#include "ui/tool_launch.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "base/app_context.h"
#include "ui/folder_history.h"
#include "ui/folder_history_rules.h"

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
