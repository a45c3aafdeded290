// Running the checker on one file and waiting for its verdict.
#include "engine/checker_invocation.h"

#include "engine/checker_command.h"

// Builds the checker's command line, starts it with a hidden window and blocks until it ends.
// RunChecker drops the started-or-not result of RunCheckerAndWait and keeps only the code.
uint32_t RunChecker(const char* file, const AppContext& context) {
  uint32_t exitCode = 0;
  RunCheckerAndWait(file, context, exitCode);
  return exitCode;
}

bool RunCheckerAndWait(const char* file, const AppContext& context, uint32_t& exitCode) {
  exitCode = 0;
  char commandLine[kCommandLineSize];
  if (!BuildCheckerCommandLine(context.checkerPath, file, context.durationMargin, commandLine,
                               sizeof(commandLine))) {
    return true;
  }

  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process = {};
  // The checker's path is passed on its own as well, so Windows doesn't search for the program.
  if (!CreateProcessA(context.checkerPath, commandLine, nullptr, nullptr, FALSE,
                      NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  // Both handles must be closed, or each checked file would leak them.
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  if (GetExitCodeProcess(process.hProcess, &code)) exitCode = code;
  CloseHandle(process.hProcess);
  return true;
}
