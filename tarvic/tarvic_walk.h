// Which files a run checks: the named ones, and with -r the .flv files under named folders.
#pragma once

#include <string>
#include <vector>

#include "base/file_names.h"  // HasFlvExtension, which the walk keeps to
#include "tarvic_run.h"

// One entry of the run: a file to check, or a folder that could not be listed (unreadable set).
struct CheckTarget {
  std::string path;
  std::string unreadable;
  bool listed = false;  // found by the walk, not named: opened without following a link
};

// The arguments in their order; with recursive, each folder among them is replaced by the .flv
// files and unreadable folders under it, sorted byte-wise by path. Links are never followed.
std::vector<CheckTarget> CollectTargets(const std::vector<std::string>& arguments, bool recursive,
                                        const FileAccess& access);
