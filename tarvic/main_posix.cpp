// The Linux command-line program: argv in, report on stdout, verdict as the exit code.
#include <cstdio>
#include <string>

#include "file_layer/posix_file_system.h"
#include "tarvic_args.h"
#include "tarvic_run.h"

int main(int argc, char** argv) {
  TarvicOptions options = ParseTarvicArguments(TokensFromArgv(argc, argv), std::string());
  RunOutput output;
  // Each file's report goes out as soon as it is its turn, so a long run shows its progress.
  output.write = [](void*, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  };
  PosixFileSystem files;
  int exitCode = RunTarvic(options, files, &output);
  std::fputs(output.out.c_str(), stdout);
  std::fputs(output.err.c_str(), stderr);
  return exitCode;
}
