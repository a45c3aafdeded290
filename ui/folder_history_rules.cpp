// The folder history's rules: path clean-up for new entries, the list update,
// the context menu's entries, centring, and a sibling tool's parameters.
#include "ui/folder_history_rules.h"

#include <cstdio>
#include <cstring>

#include "base/bounded_text.h"
#include "base/options.h"
#include "base/shift_jis_path.h"
#include "ui/control_ids.h"
#include "ui/window_texts.h"

namespace {

// The offset of every real backslash, walking character by character.
template <typename Visit>
void ForEachBackslash(const char* path, Visit visit) {
  for (size_t i = 0; path[i] != '\0';) {
    size_t width = ShiftJisCharWidth(path + i);
    if (width == 1 && path[i] == '\\') visit(i);
    i += width;
  }
}

// The offset of the character after the one that starts at i.
size_t NextCharacter(const char* path, size_t i) { return i + ShiftJisCharWidth(path + i); }

// "\", "X:\" and "\\server" or "\\server\share": what no backslash may be taken from.
bool IsRootPath(const char* path) {
  if (std::strcmp(path, "\\") == 0) return true;
  if (path[0] != '\0' && path[1] == ':' && path[2] == '\\' && path[3] == '\0') return true;
  if (path[0] == '\\' && path[1] == '\\' && path[2] != '\0') {
    int separators = 0;
    ForEachBackslash(path + 2, [&](size_t) { ++separators; });
    return separators == 0 || (separators == 1 && path[std::strlen(path) - 1] != '\\');
  }
  return false;
}

bool EndsWithBackslash(const char* path, size_t* at) {
  size_t length = std::strlen(path);
  bool found = false;
  ForEachBackslash(path, [&](size_t i) {
    if (i + 1 == length) {
      found = true;
      *at = i;
    }
  });
  return found;
}

bool EqualsIgnoringAsciiCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a + 32) : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b + 32) : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

}  // namespace

const char* FindLastComponent(const char* path) {
  size_t start = 0;
  for (size_t i = 0; path[i] != '\0'; i = NextCharacter(path, i)) {
    bool separator = path[i] == '\\' || path[i] == '/' || path[i] == ':';
    char next = path[i + 1];
    // A trailing separator belongs to the last component.
    if (separator && next != '\0' && next != '\\' && next != '/') start = i + 1;
  }
  return path + start;
}

void RemoveLastComponent(char* path) {
  size_t i = 0;
  size_t cut = 0;
  // The one or two backslashes that open "\\a" or "\\\\server" stay.
  if (path[i] == '\\') cut = ++i;
  if (path[i] == '\\') cut = ++i;
  while (path[i] != '\0') {
    if (path[i] == '\\') {
      cut = i;
    } else if (path[i] == ':') {
      cut = ++i;
      if (path[i] == '\\') ++cut;  // "D:\a" keeps "D:\"; that backslash is no separator
      if (path[i] == '\0') break;
    }
    i = NextCharacter(path, i);
  }
  path[cut] = '\0';
}

void RemoveTrailingBackslash(char* path) {
  size_t at = 0;
  if (EndsWithBackslash(path, &at) && !IsRootPath(path)) path[at] = '\0';
}

void CleanCommandLineFolder(char* folder, FileQuery isExistingFile) {
  if (EqualsIgnoringAsciiCase(FindLastComponent(folder), "*.*")) RemoveLastComponent(folder);
  if (isExistingFile(folder)) RemoveLastComponent(folder);
}

void CleanDroppedPath(char* path, bool isExistingFile) {
  if (!isExistingFile) return;
  RemoveLastComponent(path);
  RemoveTrailingBackslash(path);
}

void AddToHistoryList(const HistoryListOps& ops, const char* text) {
  int existing = ops.findExact(ops.list, text);
  if (existing >= 0) ops.remove(ops.list, existing);
  ops.insertAtTop(ops.list, text);
  ops.selectTop(ops.list);
}

const HistoryMenuEntry kHistoryMenu[6] = {
    {kMenuBrowseText, IDC_BROWSE, HistoryMenuEntry::Always},
    {nullptr, 0, HistoryMenuEntry::Always},
    {kMenuOpenText, IDM_OPEN, HistoryMenuEntry::Always},
    {kMenuOpenParentText, IDM_OPEN_PARENT, HistoryMenuEntry::Always},
    {kMenuDedupToolText, IDM_DEDUP_TOOL, HistoryMenuEntry::NeedsDedupTool},
    {kMenuResizeToolText, IDM_RESIZE_TOOL, HistoryMenuEntry::NeedsResizeTool},
};

int ComposeHistoryMenu(bool hasDedupTool, bool hasResizeTool, const HistoryMenuEntry* shown[6]) {
  int count = 0;
  for (const HistoryMenuEntry& entry : kHistoryMenu) {
    if (entry.condition == HistoryMenuEntry::NeedsDedupTool && !hasDedupTool) continue;
    if (entry.condition == HistoryMenuEntry::NeedsResizeTool && !hasResizeTool) continue;
    shown[count++] = &entry;
  }
  return count;
}

PixelPoint CenteredOrigin(int screenWidth, int screenHeight, int width, int height) {
  return {screenWidth / 2 - width / 2, screenHeight / 2 - height / 2};
}

bool BuildToolParameters(const char* folder, char* out, size_t outSize) {
  char trimmed[kPathSize];
  if (!CopyText(trimmed, sizeof(trimmed), folder)) {
    out[0] = '\0';
    return false;
  }
  RemoveTrailingBackslash(trimmed);
  size_t at = 0;
  // Before the closing quote a backslash would escape it: double it (only a real one).
  const char* closing = EndsWithBackslash(trimmed, &at) ? "\\\"" : "\"";
  int written = std::snprintf(out, outSize, "\"%s%s %d", trimmed, closing, 1);
  if (written < 0 || static_cast<size_t>(written) >= outSize) {
    out[0] = '\0';
    return false;
  }
  return true;
}
