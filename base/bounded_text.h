// Bounded copies of Shift-JIS text into fixed buffers.
#pragma once

#include <cstddef>

// Copies text into out (size bytes, terminator included). Returns false, and
// leaves out empty, when the text does not fit whole.
bool CopyText(char* out, size_t size, const char* text);

// Appends text to the string in out; returns false, leaving out as it was, when the result would
// not fit.
bool AppendText(char* out, size_t size, const char* text);

// Copies as much of text as fits, never splitting a two-byte character.
// Returns false when the text was cut.
bool CopyTextCut(char* out, size_t size, const char* text);
