// Running the checker on one file and waiting for its verdict.
#include "engine/checker_invocation.h"

#include "engine/checker_command.h"

uint32_t RunChecker(const char* file, const AppContext& context) {
  char commandLine[kCommandLineSize];
  if (!BuildCheckerCommandLine(context.checkerPath, file, context.durationMargin, commandLine,
                               sizeof(commandLine))) {
    return 0;
  }

  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(context.checkerPath, commandLine, nullptr, nullptr, FALSE,
                      NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &process)) {
    return 0;
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  if (!GetExitCodeProcess(process.hProcess, &exitCode)) exitCode = 0;
  CloseHandle(process.hProcess);
  return exitCode;
}
