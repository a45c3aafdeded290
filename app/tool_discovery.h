// Finding a companion program beside Norvane, as a file or through a shortcut.
#pragma once

// Finds the program that candidate names: the file itself, or else the target
// of the shortcut candidate + ".lnk", one level deep (a target that is itself a
// shortcut counts as missing). out (260 bytes) gets the path to run, or "" when
// neither is an existing file.
bool LocateTool(const char* candidate, char* out);

// Reads the file path that the shortcut linkPath points to into target (260 bytes).
bool ResolveShortcut(const char* linkPath, char* target);
