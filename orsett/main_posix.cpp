// The Linux program: lists duplicate files and incomplete copies under the folders named.
#include <cstdio>

#include "duplicate_finder.h"
#include "folder_walk_posix.h"
#include "orsett_args.h"
#include "orsett_report.h"

int main(int argc, char** argv) {
  OrsettOptions options = ParseOrsettArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!options.error.empty()) {
    std::fprintf(stderr, "orsett: %s\n%s", options.error.c_str(), OrsettUsageText().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(OrsettUsageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(OrsettVersionText().c_str(), stdout);
    return 0;
  }
  std::vector<ListedFile> files;
  std::vector<UnreadableFile> unreadableFolders;
  for (const std::string& folder : options.folders) {
    if (!ListPosixFolder(folder, options.recursive, files, unreadableFolders)) {
      std::fprintf(stderr, "orsett: %s: not a folder\n", folder.c_str());
      return 2;
    }
  }
  DuplicateReport report = FindDuplicates(files, PosixContentAccess(), FinderControl());
  if (!report.failure.empty()) {
    std::fprintf(stderr, "orsett: the scan could not finish: %s\n", report.failure.c_str());
    return kExitScanFailed;
  }
  report.unreadable.insert(report.unreadable.begin(), unreadableFolders.begin(),
                           unreadableFolders.end());
  std::string out = options.json ? FormatJsonReport(report, options.stats)
                                 : FormatTextReport(report, TextPaths::Posix);
  std::fputs(out.c_str(), stdout);
  if (!options.json) std::fputs(FormatUnreadableLines(report, TextPaths::Posix).c_str(), stderr);
  if (options.stats) std::fputs(FormatCounts(report.counts).c_str(), stderr);
  return 0;
}
