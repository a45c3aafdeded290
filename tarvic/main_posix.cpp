// The Linux command-line program: argv in, report on stdout, verdict as the exit code.
#include <cstdio>

#include "file_access_posix.h"
#include "tarvic_args.h"
#include "tarvic_run.h"

int main(int argc, char** argv) {
  TarvicOptions options = ParseTarvicArguments(TokensFromArgv(argc, argv), std::string());
  RunOutput output;
  int exitCode = RunTarvic(options, PosixFileAccess(), &output);
  std::fputs(output.out.c_str(), stdout);
  std::fputs(output.err.c_str(), stderr);
  return exitCode;
}
