// Tarvic.exe: reads its own UTF-16 command line, checks, and answers with the exit code.
#include <windows.h>

#include "base/code_page_windows.h"
#include "file_layer/windows_file_system.h"
#include "tarvic_args.h"
#include "tarvic_run.h"

static std::string ModulePath() {
  std::wstring path(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
  path.resize(length);
  return Utf8FromWide(path);
}

static bool SystemSpeaksJapanese() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
}

// The text report as the reader's tools expect it: a console gets UTF-16, so every name shows;
// a file or a pipe gets the ANSI code page (Shift-JIS on a Japanese system), as other Windows
// tools write and read it. JSON stays UTF-8, as JSON is.
static void WriteReportTo(DWORD standardHandle, const std::string& utf8, bool json) {
  if (json) {
    WriteUtf8To(standardHandle, utf8);
    return;
  }
  HANDLE handle = GetStdHandle(standardHandle);
  if (utf8.empty() || handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD mode;
  if (GetConsoleMode(handle, &mode)) {
    WriteUtf8To(standardHandle, utf8);
    return;
  }
  std::wstring wide = WideFromUtf8(utf8);
  int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string ansi(size, '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &ansi[0], size,
                      nullptr, nullptr);
  DWORD written;
  WriteFile(handle, ansi.data(), static_cast<DWORD>(ansi.size()), &written, nullptr);
}

int main() {
  // Started hidden by Norvane: no dialog may ever wait for a click (an empty drive, a crash).
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX | SEM_NOGPFAULTERRORBOX);
  std::string line = Utf8FromWide(GetCommandLineW());
  size_t start = ProgramNameLength(line, ModulePath());
  TarvicOptions options = ParseTarvicArguments(SplitWindowsArguments(line, start), line);
  options.japaneseVerdicts = SystemSpeaksJapanese();
  RunOutput output;
  output.writeContext = &options;
  output.write = [](void* context, const std::string& text) {
    WriteReportTo(STD_OUTPUT_HANDLE, text, static_cast<const TarvicOptions*>(context)->json);
  };
  WindowsFileSystem files;
  int exitCode = RunTarvic(options, files, &output);
  WriteReportTo(STD_OUTPUT_HANDLE, output.out, options.json);
  WriteReportTo(STD_ERROR_HANDLE, output.err, false);
  return exitCode;
}
