// Trees of files for the engine tests, and the check of what a job left in place and in the bin.
#pragma once

#include <string>
#include <vector>

#include "base/app_context.h"
#include "testing/win_test_support.h"

// A tree in a fresh temporary folder whose files remember their bytes.
class TestTree {
 public:
  const std::string& root() const { return folder_.path(); }
  std::string operator/(const std::string& relative) const { return folder_ / relative; }

  // A file whose first line tells the stand-in checker what to do; the rest makes its bytes its
  // own.
  std::string AddFile(const std::string& relative, const std::string& firstLine);
  std::string AddFolder(const std::string& relative);
  // Forgets a file that the test itself removed.
  void Forget(const std::string& relative);

  // Exactly the files named are in the recycle bin, with their bytes; every other file is in place.
  void ExpectAfterJob(const std::vector<std::string>& trashedRelatives) const;

 private:
  struct File {
    std::string relative;
    std::string content;
  };
  TempFolder folder_;
  std::vector<File> files_;
};

// The files the stand-in checker was given, in order, read from its log.
std::vector<std::string> CheckedFiles(const std::string& logPath);

// The record as a fresh start leaves it, with the stand-in checker logging to logPath.
void PrepareCheckContext(AppContext& context, const std::string& logPath);

// Shell lines (UTF-8) that make entries below folder as Linux can name them: folders,
// files whose first line is firstLine and whose second is their own name, and links.
struct UnixEntries {
  std::vector<std::string> folders;
  std::vector<std::pair<std::string, std::string>> files;  // name, first line
  std::vector<std::pair<std::string, std::string>> links;  // name, Windows path it leads to
};
bool MakeUnixEntries(const std::string& folder, const UnixEntries& entries);

// What UnixTreeChecksums(folder) gives without the lines of the entries named (relative,
// '/'-separated, UTF-8): the tree as it should be once exactly those were moved.
std::string ChecksumsWithout(const std::string& checksums,
                             const std::vector<std::string>& relatives);
