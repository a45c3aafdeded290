// Moving one file or folder to the recycle bin.
#include "engine/recycle_bin.h"

#include <shellapi.h>

#include <cstring>

#include "base/bounded_text.h"
#include "base/options.h"
#include "base/shift_jis_path.h"

bool RecyclePath(const char* path, HWND owner) {
  // The shell deletes a relative path for good instead of recycling it.
  if (!IsFullyQualifiedPath(path)) return false;
  // The shell takes a list of paths ended by an empty one: hence the second zero.
  char from[kPathSize + 1];
  if (!CopyText(from, kPathSize, path)) return false;
  from[std::strlen(from) + 1] = '\0';

  SHFILEOPSTRUCTA operation = {};
  operation.hwnd = owner;
  operation.wFunc = FO_DELETE;
  operation.pFrom = from;
  operation.pTo = nullptr;
  operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_WANTNUKEWARNING;
  if (SHFileOperationA(&operation) != 0) return false;
  // Declining to delete for good what the bin could not take leaves the file and still returns 0.
  return !operation.fAnyOperationsAborted;
}
