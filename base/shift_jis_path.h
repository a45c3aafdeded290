// Shift-JIS paths, one character at a time: the lead-byte step, where a path lies,
// what its name ends in, which forms the shell takes as given.
#pragma once

#include <cstddef>

// True for the first byte of a two-byte Shift-JIS (code page 932) character.
bool IsShiftJisLeadByte(unsigned char byte);

// Bytes in the character that starts at text: 2 for a lead byte followed by a
// second byte, else 1 (a lead byte at the end stands alone).
size_t ShiftJisCharWidth(const char* text);

// True when path names something strictly inside folder: folder itself (its letters
// compared without case, two-byte characters exactly), a separator, then one or more
// names none of which is empty, "." or "..". A 0x5C that is the second byte of a
// two-byte character is never taken for a separator; a path with '/' is refused.
bool IsPathInsideFolder(const char* path, const char* folder);

// True when the last name of path has the extension ext (".flv"), compared
// without case: the text from the name's last '.' on, as the shell reads it.
bool HasExtension(const char* path, const char* ext);

// True for "X:\..." and "\\...": the only forms the shell recycles as given.
bool IsFullyQualifiedPath(const char* path);

// True when path names an existing file, not a folder. Asks the file system, so it
// is defined in shift_jis_path_windows.cpp and built for Windows only.
bool IsExistingFile(const char* path);

// The Shift-JIS form of a UTF-16 name or path into out (outSize bytes), only when that form is
// exact: no best-fit stand-in (U+00A5 would become a backslash, "é" an "e"), no default character,
// and reading it back gives the very same UTF-16 text, so that the ANSI functions reach this entry
// and no other. False when there is none or it does not fit. Windows only, as above.
bool ExactShiftJis(const wchar_t* wide, char* out, size_t outSize);
