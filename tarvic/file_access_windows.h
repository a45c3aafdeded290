// Opening a file to check on Windows: wide names, the sharing test for writers, positional reads.
#pragma once

#include <string>

#include "base/code_page_windows.h"
#include "tarvic_run.h"

// CreateFileW denying write sharing: a file someone is writing fails with a sharing violation.
FileAccess WindowsFileAccess();

// The one rule of every walk for an entry with these attributes and reparse tag: a link or
// junction (a name surrogate, or no tag, as Wine shows a Linux link) is never followed; a reparse
// point of another kind (cloud-synced, deduplicated) is the user's own file or folder.
bool IsLinkReparsePoint(unsigned long attributes, unsigned long tag);

// The form of a full path that Windows opens whatever its length (\\?\ past MAX_PATH).
std::wstring OpenablePath(const std::wstring& path);

// Writes UTF-8 text to a standard handle: as UTF-16 to a console, as bytes to a file or pipe.
void WriteUtf8To(unsigned long standardHandle, const std::string& text);
