// The Linux program's command line: orsett [-r] [--json] [--stats] FOLDER... | --version
#pragma once

#include <string>
#include <vector>

struct OrsettOptions {
  bool recursive = false;
  bool json = false;
  bool stats = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> folders;
  std::string error;  // not empty for a usage error
};

OrsettOptions ParseOrsettArguments(const std::vector<std::string>& arguments);
std::string OrsettUsageText();
// "orsett X.Y.Z\n", as tarvic and pellam answer --version.
std::string OrsettVersionText();
