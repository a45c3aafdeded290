// The Linux program's command line: orsett [-r] [--json] [--stats] FOLDER...
#pragma once

#include <string>
#include <vector>

struct OrsettOptions {
  bool recursive = false;
  bool json = false;
  bool stats = false;
  bool help = false;
  std::vector<std::string> folders;
  std::string error;  // not empty for a usage error
};

OrsettOptions ParseOrsettArguments(const std::vector<std::string>& arguments);
std::string OrsettUsageText();
