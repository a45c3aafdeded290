// Joining a folder and a name into a path buffer, for the scan, the sweep and the walk.
#include "engine/path_join.h"

#include <shlwapi.h>

bool JoinPath(char (&out)[kPathSize], const char* dir, const char* name) {
  // The shell returns null, not a cut path, when the result exceeds 259 bytes.
  return PathCombineA(out, dir, name) != nullptr;
}
