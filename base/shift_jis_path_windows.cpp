// The Shift-JIS path operation that asks the file system.
#include <windows.h>
#include <shlwapi.h>

#include "base/shift_jis_path.h"

bool IsExistingFile(const char* path) { return PathFileExistsA(path) && !PathIsDirectoryA(path); }
