// Which folder entries a walk may hand on: rules on names, free of Windows calls (the rule on
// reparse tags is the file layer's, file_layer/link_rule.h).
#pragma once

#include <cstdint>

// True when name, in its exact Shift-JIS form, can name this one entry and no
// other: not empty, "." or ".."; whole two-byte characters only; no control
// character, separator or character a file name cannot hold (\ / : * ? " < > |);
// not ending in a space or a dot, which the platform drops when it opens a path.
bool IsUsableEntryName(const char* name);

// True for the names of the folders the system keeps for itself on a drive: the recycle bin
// ("$Recycle.Bin", on older systems "RECYCLER" and "RECYCLED") and "System Volume Information",
// any case. A walk passes over them at any depth: what lies there is no user's data, and files
// already in the bin would be moved into it again, their restore information lost.
bool IsSystemFolderName(const char* name);

// True when a name of path (Shift-JIS, between backslashes) is such a folder's.
bool PathHasSystemFolder(const char* path);

// True when a long name matches a listing pattern: "*" and "*.*" match every
// name, "*.ext" only names whose extension is exactly ".ext" (no case). Any other
// pattern matches nothing. A listing also matches 8.3 short names; this does not.
bool LongNameMatchesPattern(const char* name, const char* pattern);

// True when path names a shortcut file (extension ".lnk", no case).
bool IsShortcutPath(const char* path);
