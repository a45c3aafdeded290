// Shift-JIS path tests that need no Windows call: where a path lies, what its name ends in.
#pragma once

// True when path names something strictly inside folder: folder itself (its letters
// compared without case, two-byte characters exactly), a separator, then one or more
// names none of which is empty, "." or "..". A 0x5C that is the second byte of a
// two-byte character is never taken for a separator; a path with '/' is refused.
bool IsPathInsideFolder(const char* path, const char* folder);

// True when the last name of path has the extension ext (".flv"), compared
// without case: the text from the name's last '.' on, as the shell reads it.
bool HasExtension(const char* path, const char* ext);
