// The checker's command line and the rule that turns its exit code into a verdict.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/options.h"

// The option that follows the file for a margin other than the default: "", " -d 10" or " -d 60".
const char* MarginOptionText(DurationMargin margin);

// Builds "checker" -n -f "file"[ -d N] into out. Both paths are quoted so that
// a file's name cannot add options of its own. Returns false, with out empty,
// when the line does not fit outSize bytes.
bool BuildCheckerCommandLine(const char* checkerPath, const char* filePath, DurationMargin margin,
                             char* out, size_t outSize);

// A file is faulty exactly when the exit code, read as signed 32 bits, is above 0.
bool IsFaultyExitCode(uint32_t exitCode);
