// A stand-in checker for the tests: it logs the command line it received and
// exits with the verdict that the checked file itself asks for.
//
// The first line of the file may hold words separated by blanks:
//   exit=N      exit with N (decimal, or hex with 0x); default 0
//   touch=PATH  create PATH as soon as the checker runs
//   wait=PATH   do not end before PATH exists
// FAKE_CHECKER_EXIT in the environment overrides the exit code;
// FAKE_CHECKER_LOG names a file that each command line is appended to.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void AppendToLog(const char* commandLine) {
  char logPath[MAX_PATH];
  if (GetEnvironmentVariableA("FAKE_CHECKER_LOG", logPath, sizeof(logPath)) == 0) return;
  FILE* log = std::fopen(logPath, "ab");
  if (log == nullptr) return;
  std::fprintf(log, "%s\n", commandLine);
  std::fclose(log);
}

// The path after "-f ": quoted, or up to " -d " or the end.
std::string FilePathFrom(const char* commandLine) {
  const char* flag = std::strstr(commandLine, " -f ");
  if (flag == nullptr) return "";
  const char* start = flag + 4;
  if (*start == '"') {
    const char* end = std::strchr(start + 1, '"');
    return end ? std::string(start + 1, end) : std::string(start + 1);
  }
  const char* margin = std::strstr(start, " -d ");
  return margin ? std::string(start, margin) : std::string(start);
}

std::string FirstLineOf(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return "";
  char line[1024] = {};
  if (std::fgets(line, sizeof(line), file) == nullptr) line[0] = '\0';
  std::fclose(file);
  line[std::strcspn(line, "\r\n")] = '\0';
  return line;
}

std::string WordValue(const std::string& line, const char* key) {
  size_t at = line.find(key);
  if (at == std::string::npos) return "";
  size_t start = at + std::strlen(key);
  size_t end = line.find(' ', start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void CreateEmptyFile(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

void WaitForFile(const std::string& path) {
  while (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(10);
}

}  // namespace

int main() {
  const char* commandLine = GetCommandLineA();
  AppendToLog(commandLine);

  std::string line = FirstLineOf(FilePathFrom(commandLine));
  std::string touch = WordValue(line, "touch=");
  if (!touch.empty()) CreateEmptyFile(touch);
  std::string wait = WordValue(line, "wait=");
  if (!wait.empty()) WaitForFile(wait);

  char forced[32];
  std::string exitText = WordValue(line, "exit=");
  if (GetEnvironmentVariableA("FAKE_CHECKER_EXIT", forced, sizeof(forced)) != 0) exitText = forced;
  unsigned long code = exitText.empty() ? 0 : std::strtoul(exitText.c_str(), nullptr, 0);
  if (exitText[0] == '-')
    code = static_cast<unsigned long>(std::strtol(exitText.c_str(), nullptr, 0));
  ExitProcess(static_cast<UINT>(code));
}
