// Opening a file to check on Windows: wide names, the sharing test for writers, positional reads.
#pragma once

#include <string>

#include "base/code_page_windows.h"
#include "tarvic_run.h"

// CreateFileW denying write sharing: a file someone is writing fails with a sharing violation.
FileAccess WindowsFileAccess();

// The form of a full path that Windows opens whatever its length (\\?\ past MAX_PATH).
std::wstring OpenablePath(const std::wstring& path);

// Writes UTF-8 text to a standard handle: as UTF-16 to a console, as bytes to a file or pipe.
void WriteUtf8To(unsigned long standardHandle, const std::string& text);
