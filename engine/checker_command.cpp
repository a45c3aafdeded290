// The checker's command line and the rule that turns its exit code into a verdict.
#include "engine/checker_command.h"

#include <cstdio>

const char* MarginOptionText(DurationMargin margin) {
  switch (margin) {
    case DurationMargin::TenSeconds: return " -d 10";
    case DurationMargin::SixtySeconds: return " -d 60";
    default: return "";
  }
}

bool BuildCheckerCommandLine(const char* checkerPath, const char* filePath, DurationMargin margin,
                             char* out, size_t outSize) {
  // Windows names cannot hold '"', and a ".flv" path never ends in a backslash,
  // so the quoted form reads back as the same two paths.
  int written = std::snprintf(out, outSize, "\"%s\" -n -f \"%s\"%s", checkerPath, filePath,
                              MarginOptionText(margin));
  if (written < 0 || static_cast<size_t>(written) >= outSize) {
    if (outSize > 0) out[0] = '\0';
    return false;
  }
  return true;
}

bool IsFaultyExitCode(uint32_t exitCode) { return static_cast<int32_t>(exitCode) > 0; }
