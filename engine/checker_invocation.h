// Running the checker on one file and waiting for its verdict.
#pragma once

#include <cstdint>

#include "base/app_context.h"

// Runs the checker hidden on file and returns its exit code; 0 when it could
// not be started, its code could not be read, or the command line did not fit.
uint32_t RunChecker(const char* file, const AppContext& context);

// The same run, telling a checker that could not be started (false, exitCode 0)
// from one that ran; exitCode is 0 when its code could not be read, and a command
// line that does not fit starts nothing but is no failure of the checker.
bool RunCheckerAndWait(const char* file, const AppContext& context, uint32_t& exitCode);
