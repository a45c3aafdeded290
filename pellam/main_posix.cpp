// The Linux command-line program: pellam repair IN OUT, pellam split --max-mb N IN OUTDIR.
#include <atomic>
#include <csignal>
#include <cstdio>

#include "base/command_options.h"
#include "output_posix.h"
#include "pellam_args.h"
#include "pellam_run.h"
#include "tarvic/file_access_posix.h"

namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void OnInterrupt(int) { interrupted = true; }

// Ctrl-C or SIGTERM cancels the job as the window's 「中止」 does: the temporary file it was
// writing is removed and nothing is kept. Without SA_RESTART a write that waits returns at once.
void CancelOnInterrupt() {
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  PellamOptions options = ParsePellamArguments(TokensFromArgv(argc, argv));
  if (!options.error.empty()) {
    std::fputs(UsageErrorText("pellam", options.error).c_str(), stderr);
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
  CancelOnInterrupt();
  JobControl control;
  control.cancel = &interrupted;
  JobResult result = options.command == PellamCommand::kRepair
                         ? RepairFile(options.input, options.output, files, control)
                         : SplitFile(options.input, options.limit, options.output, files, control);
  int exitCode = ExitCodeOf(result.outcome);
  std::fputs(("pellam: " + EnglishReport(result)).c_str(),
             ToStandardOutput(exitCode) ? stdout : stderr);
  return exitCode;
}
