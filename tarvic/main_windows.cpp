// Tarvic.exe: reads its own UTF-16 command line, checks, and answers with the exit code.
#include <windows.h>

#include "file_access_windows.h"
#include "tarvic_args.h"
#include "tarvic_run.h"

static std::string ModulePath() {
  std::wstring path(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
  path.resize(length);
  return Utf8FromWide(path);
}

int main() {
  // Started hidden by Norvane: no dialog may ever wait for a click (an empty drive, a crash).
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX | SEM_NOGPFAULTERRORBOX);
  std::string line = Utf8FromWide(GetCommandLineW());
  size_t start = ProgramNameLength(line, ModulePath());
  TarvicOptions options = ParseTarvicArguments(SplitWindowsArguments(line, start), line);
  RunOutput output;
  output.write = [](void*, const std::string& text) { WriteUtf8To(STD_OUTPUT_HANDLE, text); };
  int exitCode = RunTarvic(options, WindowsFileAccess(), &output);
  WriteUtf8To(STD_OUTPUT_HANDLE, output.out);
  WriteUtf8To(STD_ERROR_HANDLE, output.err);
  return exitCode;
}
