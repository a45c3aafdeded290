// A stand-in sibling tool for the tests: it writes each argument it was given,
// one a line, to the file that FAKE_TOOL_LOG names.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  char logPath[MAX_PATH];
  if (GetEnvironmentVariableA("FAKE_TOOL_LOG", logPath, sizeof(logPath)) == 0) return 1;
  FILE* log = std::fopen(logPath, "wb");
  if (log == nullptr) return 1;
  for (int i = 1; i < argc; ++i) std::fprintf(log, "%s\n", argv[i]);
  std::fclose(log);
  return 0;
}
