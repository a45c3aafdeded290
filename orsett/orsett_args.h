// The Linux program's command line: orsett [-r] [-S] [-m] [--media] [--json] [--stats] FOLDER...
// | --version
#pragma once

#include <string>
#include <vector>

struct OrsettOptions {
  bool recursive = false;
  bool sizes = false;    // -S: each group's size, each incomplete copy's and its complete file's
  bool summary = false;  // -m: the counts and the bytes to gain instead of the lists
  bool media = false;    // --media: FLV files that hold the same recording with other metadata too
  bool json = false;
  bool stats = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> folders;
  std::string error;  // not empty for a usage error
};

// The exit statuses, as the help and the manual page list them.
enum OrsettExit {
  kOrsettDone = 0,
  kOrsettSomeUnreadable = 1,
  kOrsettUsage = 2,
  // The search could not finish (memory ran out or another fault): the reason is on standard
  // error and nothing on standard output. Not 3, which a crash of the Windows build also gives.
  kOrsettScanFailed = 4,
};

OrsettOptions ParseOrsettArguments(const std::vector<std::string>& arguments);
std::string OrsettUsageText();
// "orsett X.Y.Z\n", as tarvic and pellam answer --version.
std::string OrsettVersionText();
// orsett.1, from the rows the help is made of.
std::string OrsettManPage();
