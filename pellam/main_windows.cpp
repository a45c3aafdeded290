// Pellam.exe: the window, or with repair / split (and --repair / --split-mb) the same work
// without one.
#include <windows.h>

#include "base/start_folder_windows.h"
#include "output_windows.h"
#include "pellam_args.h"
#include "pellam_run.h"
#include "pellam_window.h"
#include "tarvic/file_access_windows.h"

namespace {

std::string ModulePath() {
  std::wstring path(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
  path.resize(length);
  return Utf8FromWide(path);
}

// A window program gets standard handles only when its starter hands them on (a console, a pipe,
// a file).
bool HasStandardHandle(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The help or a usage error: where the starter reads, else in a box, so that it is never lost.
void ShowUsage(DWORD which, const std::string& text, UINT icon) {
  if (HasStandardHandle(which)) {
    WriteUtf8To(which, text);
    return;
  }
  MessageBoxW(nullptr, WideFromUtf8(text).c_str(), L"Pellam", MB_OK | icon);
}

int RunWithoutWindow(const PellamOptions& options) {
  Files files{WindowsFileAccess(), WindowsOutputAccess()};
  JobResult result =
      options.command == PellamCommand::kRepair
          ? RepairFile(options.input, options.output, files, JobControl())
          : SplitFile(options.input, options.limit, options.output, files, JobControl());
  int exitCode = ExitCodeOf(result.outcome);
  WriteUtf8To(ToStandardOutput(exitCode) ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE,
              "Pellam: " + EnglishReport(result));
  return exitCode;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  std::string line = Utf8FromWide(GetCommandLineW());
  PellamOptions options =
      ParsePellamExeArguments(SplitWindowsArguments(line, ProgramNameLength(line, ModulePath())));
  if (!options.error.empty()) {
    ShowUsage(STD_ERROR_HANDLE,
              "Pellam: " + options.error + "\n" + PellamUsageText(PellamProgram::kWindows),
              MB_ICONERROR);
    return kPellamUsage;
  }
  switch (options.command) {
    case PellamCommand::kHelp:
      ShowUsage(STD_OUTPUT_HANDLE, PellamUsageText(PellamProgram::kWindows), MB_ICONINFORMATION);
      return kPellamDone;
    case PellamCommand::kVersion:
      WriteUtf8To(STD_OUTPUT_HANDLE, PellamVersionText());
      return kPellamDone;
    case PellamCommand::kRepair:
    case PellamCommand::kSplit:
      // Run by scripts: no dialog may wait for a click.
      SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
      return RunWithoutWindow(options);
    case PellamCommand::kWindow: break;
  }
  // Norvane's and Orsett's reading of the start folder, so that all three refuse the same names.
  int32_t number = 1;
  TakenFolder folder = TakeStartFolder(ProgramArguments(), number);
  return RunPellamWindow(instance, folder, number != 0);
}
