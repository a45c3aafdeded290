// The folder history's rules: path clean-up for new entries, the list update,
// the context menu's entries, centring, and a sibling tool's parameters.
#pragma once

#include <cstddef>

#include "ui/row_layout.h"

// Path operations with the shell's meaning, safe for Shift-JIS: a trail byte
// 0x5C is never taken for a backslash.
const char* FindLastComponent(const char* path);  // "a\b\" -> "b\"; no backslash: the whole path
void RemoveLastComponent(char* path);             // and the backslash before it; a root stays
void RemoveTrailingBackslash(char* path);         // one, but never the root's

// A command-line folder: "*.*" as last component goes, then a file's name goes.
using FileQuery = bool (*)(const char* path);  // true for an existing non-folder
void CleanCommandLineFolder(char* folder, FileQuery isExistingFile);

// A dropped item: a file becomes its folder, without a trailing backslash but a root's.
void CleanDroppedPath(char* path, bool isExistingFile);

// The history list as AddToHistory sees it: a case-insensitive search, delete,
// insert at the top, select the top.
struct HistoryListOps {
  void* list;
  int (*findExact)(void* list, const char* text);  // index, or negative when absent
  void (*remove)(void* list, int index);
  void (*insertAtTop)(void* list, const char* text);
  void (*selectTop)(void* list);
};
void AddToHistoryList(const HistoryListOps& ops, const char* text);

// The context menu's six entries; a tool's entry only when its path is known.
struct HistoryMenuEntry {
  const char* text;  // null for the separator
  int id;
  enum Condition { Always, NeedsDedupTool, NeedsResizeTool } condition;
};
extern const HistoryMenuEntry kHistoryMenu[6];
// Fills shown with the entries to insert, in order; returns how many.
int ComposeHistoryMenu(bool hasDedupTool, bool hasResizeTool, const HistoryMenuEntry* shown[6]);

// The top-left corner that centres a w x h window on a screen (halves truncated).
PixelPoint CenteredOrigin(int screenWidth, int screenHeight, int width, int height);

// A sibling tool's parameters: the folder, quoted so the tool reads it back
// whole, then " 1". A backslash right before the closing quote is doubled.
// False, with out empty, when they do not fit outSize bytes.
bool BuildToolParameters(const char* folder, char* out, size_t outSize);
