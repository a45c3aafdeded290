// Trees of files for the engine tests, and the check of what a job left in place and in the bin.
#include "testing/engine_test_tree.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <algorithm>

namespace {

std::string FileNameOf(const std::string& path) { return PathFindFileNameA(path.c_str()); }

std::string ParentOf(const std::string& path) {
  char parent[MAX_PATH];
  // The path has to fit in MAX_PATH with its terminator; lstrcpynA cuts off the rest.
  lstrcpynA(parent, path.c_str(), sizeof(parent));
  PathRemoveFileSpecA(parent);  // "ソ" and "表" end in 0x5C: no byte search for '\\'
  return parent;
}

}  // namespace

std::string TestTree::AddFile(const std::string& relative, const std::string& firstLine) {
  std::string path = folder_ / relative;
  std::string content = firstLine + "\nbytes of " + relative + "\n";
  EXPECT_TRUE(MakeFolders(ParentOf(path))) << path;
  EXPECT_TRUE(WriteTextFile(path, content)) << path;
  files_.push_back({relative, content});
  return path;
}

std::string TestTree::AddFolder(const std::string& relative) {
  std::string path = folder_ / relative;
  EXPECT_TRUE(MakeFolders(path)) << path;
  return path;
}

void TestTree::Forget(const std::string& relative) {
  files_.erase(std::remove_if(files_.begin(), files_.end(),
                              [&](const File& file) { return file.relative == relative; }),
               files_.end());
}

void TestTree::ExpectAfterJob(const std::vector<std::string>& trashedRelatives) const {
  std::vector<std::string> expectedNames;
  for (const std::string& relative : trashedRelatives)
    expectedNames.push_back(FileNameOf(relative));
  // Sorting makes the order in which the caller names the files irrelevant.
  std::sort(expectedNames.begin(), expectedNames.end());
  EXPECT_EQ(expectedNames, TrashedNames());
  for (const File& file : files_) {
    std::string path = folder_ / file.relative;
    bool trashed = std::find(trashedRelatives.begin(), trashedRelatives.end(), file.relative) !=
                   trashedRelatives.end();
    if (trashed) {
      EXPECT_FALSE(PathExists(path)) << file.relative;
      // The bin is read by bare file name, so files trashed in one test need distinct names:
      // a\x.flv and b\x.flv would both be looked up as x.flv.
      EXPECT_EQ(file.content, ReadTextFile(TrashFilesFolder() + "\\" + FileNameOf(path)))
          << file.relative;
    } else {
      EXPECT_EQ(file.content, ReadTextFile(path)) << file.relative << " is not in place";
    }
  }
}

std::vector<std::string> CheckedFiles(const std::string& logPath) {
  std::vector<std::string> files;
  std::string log = ReadTextFile(logPath);
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(start, end - start);
    // '"' is never the second byte of a Shift-JIS character.
    size_t flag = line.find(" -f \"");
    if (flag != std::string::npos) {
      // The five characters skipped end with the opening quote. Lines with an unquoted path do not
      // match and are left out.
      size_t pathStart = flag + 5;
      files.push_back(line.substr(pathStart, line.find('"', pathStart) - pathStart));
    }
    start = end + 1;
  }
  return files;
}

void PrepareCheckContext(AppContext& context, const std::string& logPath) {
  InitAppContext(context, GetModuleHandleA(nullptr));
  lstrcpynA(context.checkerPath, FakeCheckerPath().c_str(), sizeof(context.checkerPath));
  context.jobKind = JobKind::Check;
  context.dateFilter = DateFilter::All;
  SetEnvironmentVariableA("FAKE_CHECKER_LOG", logPath.c_str());
  DeleteFileA(logPath.c_str());
}

bool MakeUnixEntries(const std::string& folder, const UnixEntries& entries) {
  // Names stand in single quotes, so blanks, backslashes and dollar signs stay literal, but a name
  // must not contain a single quote. A failed cd stops the script before it makes entries
  // elsewhere.
  std::string script = "cd '" + UnixPath(folder) + "' || exit 1\n";
  for (const std::string& name : entries.folders) script += "mkdir -p -- '" + name + "'\n";
  for (const auto& file : entries.files) {
    script +=
        "printf '%s\\n%s\\n' '" + file.second + "' '" + file.first + "' > '" + file.first + "'\n";
  }
  for (const auto& link : entries.links) {
    script += "ln -s -- '" + UnixPath(link.second) + "' '" + link.first + "'\n";
  }
  return RunUnixShellScript(script);
}

std::string ChecksumsWithout(const std::string& checksums,
                             const std::vector<std::string>& relatives) {
  std::string kept;
  size_t start = 0;
  while (start < checksums.size()) {
    size_t end = checksums.find('\n', start);
    if (end == std::string::npos) end = checksums.size();
    std::string line = checksums.substr(start, end - start);
    bool named = false;
    for (const std::string& relative : relatives) {
      // Two line shapes count: one ending in "  ./a/b.flv", and one with a single leading
      // character, as in "l a/b.flv -> target". The blanks and "./" keep b.flv from matching
      // a/b.flv.
      std::string sumTail = "  ./" + relative, typeTail = " " + relative + " -> ";
      // The length tests come first because compare throws when its start lies past the end, as on
      // an empty line.
      named = named || (line.size() > 1 && line.compare(1, typeTail.size(), typeTail) == 0) ||
              (line.size() > sumTail.size() &&
               line.compare(line.size() - sumTail.size(), sumTail.size(), sumTail) == 0);
    }
    if (!named) kept += line + "\n";
    start = end + 1;
  }
  return kept;
}
