// The Linux program's command line: orsett [-r] [--json] [--stats] FOLDER... | --version
#include "orsett_args.h"

#include "norvane_version.h"

OrsettOptions ParseOrsettArguments(const std::vector<std::string>& arguments) {
  OrsettOptions options;
  bool onlyFolders = false;
  for (const std::string& argument : arguments) {
    if (onlyFolders || argument.empty() || argument[0] != '-' || argument == "-") {
      options.folders.push_back(argument);
    } else if (argument == "--") {
      onlyFolders = true;
    } else if (argument == "-r" || argument == "--recurse") {
      options.recursive = true;
    } else if (argument == "--json") {
      options.json = true;
    } else if (argument == "--stats") {
      options.stats = true;
    } else if (argument == "-h" || argument == "--help") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else {
      options.error = "unknown option " + argument;
      return options;
    }
  }
  if (!options.help && !options.version && options.folders.empty())
    options.error = "no folder given";
  return options;
}

std::string OrsettUsageText() {
  return "usage: orsett [-r] [--json] [--stats] FOLDER...\n"
         "  Lists exact duplicate files (groups of paths, a blank line between groups) and\n"
         "  incomplete copies (a file whose bytes are the beginning of a larger one).\n"
         "  -r       include subfolders\n"
         "  --json   one JSON document instead of text\n"
         "  --stats  print files seen, files opened and bytes read to standard error\n"
         "  --version  the version\n"
         "Exit status: 0, or 2 for a usage error.\n";
}

std::string OrsettVersionText() { return "orsett " NORVANE_VERSION_DOTTED "\n"; }
