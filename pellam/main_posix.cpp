// The Linux command-line program: pellam repair IN OUT, pellam split --max-mb N IN OUTDIR.
#include <cstdio>

#include "file_access_posix.h"
#include "output_posix.h"
#include "pellam_args.h"
#include "pellam_run.h"

int main(int argc, char** argv) {
  PellamOptions options = ParsePellamArguments(TokensFromArgv(argc, argv));
  if (!options.error.empty()) {
    std::fprintf(stderr, "pellam: %s\n%s", options.error.c_str(),
                 PellamUsageText(PellamProgram::kLinux).c_str());
    return kPellamUsage;
  }
  if (options.command == PellamCommand::kHelp) {
    std::fputs(PellamUsageText(PellamProgram::kLinux).c_str(), stdout);
    return kPellamDone;
  }
  if (options.command == PellamCommand::kVersion) {
    std::fputs(PellamVersionText(), stdout);
    return kPellamDone;
  }
  Files files{PosixFileAccess(), PosixOutputAccess()};
  JobResult result =
      options.command == PellamCommand::kRepair
          ? RepairFile(options.input, options.output, files, JobControl())
          : SplitFile(options.input, options.limit, options.output, files, JobControl());
  int exitCode = ExitCodeOf(result.outcome);
  std::fputs(("pellam: " + EnglishReport(result)).c_str(),
             ToStandardOutput(exitCode) ? stdout : stderr);
  return exitCode;
}
