// Benchmark: the scan's cost over a bare loop of checker runs, and the time to walk a large tree.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/checker_invocation.h"
#include "engine/folder_scan.h"
#include "testing/job_test_window.h"
#include "testing/win_test_support.h"

namespace {

double Seconds(LARGE_INTEGER start, LARGE_INTEGER end) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

LARGE_INTEGER Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now;
}

// folders x filesPerFolder empty files; an empty file makes the stand-in checker exit 0 at once.
std::vector<std::string> MakeTree(const std::string& root, int folders, int filesPerFolder,
                                  const char* extension) {
  std::vector<std::string> files;
  for (int f = 0; f < folders; ++f) {
    std::string folder = root + "\\folder" + std::to_string(f);
    CreateDirectoryA(folder.c_str(), nullptr);
    for (int n = 0; n < filesPerFolder; ++n) {
      std::string file = folder + "\\clip" + std::to_string(n) + extension;
      WriteTextFile(file, "");
      files.push_back(file);
    }
  }
  return files;
}

// The same runs the scan makes, through the scan's own RunChecker, with no walk around them.
double BareCheckerLoop(const std::vector<std::string>& files, const AppContext& context) {
  LARGE_INTEGER start = Now();
  for (const std::string& file : files) RunChecker(file.c_str(), context);
  return Seconds(start, Now());
}

double TimeScan(AppContext& context, const std::string& root) {
  context.scannedCount = context.targetCount = context.deleteCount = context.failedCount = 0;
  LARGE_INTEGER start = Now();
  ScanFolder(root.c_str(), context);
  return Seconds(start, Now());
}

}  // namespace

int main() {
  SetEnvironmentVariableA("FAKE_CHECKER_LOG", nullptr);
  SetEnvironmentVariableA("FAKE_CHECKER_EXIT", nullptr);
  AppContext context;
  InitAppContext(context, GetModuleHandleA(nullptr));
  lstrcpynA(context.checkerPath, FakeCheckerPath().c_str(), sizeof(context.checkerPath));
  context.dateFilter = DateFilter::All;
  JobTestWindow window(context);

  // Two halves measured in the order bare, scan, scan, bare, so that a drift of the
  // process start cost over the run falls on both figures alike.
  TempFolder firstHalf, secondHalf;
  std::vector<std::string> first = MakeTree(firstHalf.path(), 10, 100, ".flv");
  std::vector<std::string> second = MakeTree(secondHalf.path(), 10, 100, ".flv");
  // The first runs of a fresh Wine server are slower; keep them out of both figures.
  BareCheckerLoop(std::vector<std::string>(first.begin(), first.begin() + 100), context);
  double bare = BareCheckerLoop(first, context);
  double scan = TimeScan(context, firstHalf.path());
  int counted = context.targetCount;
  scan += TimeScan(context, secondHalf.path());
  counted += context.targetCount;
  bare += BareCheckerLoop(second, context);
  std::vector<std::string> files = first;
  files.insert(files.end(), second.begin(), second.end());
  std::printf("checked files:      %d (scan counted %d)\n", static_cast<int>(files.size()),
              counted);
  std::printf("bare checker loop:  %8.2f s  %8.1f files/s\n", bare, files.size() / bare);
  std::printf("ScanFolder:         %8.2f s  %8.1f files/s\n", scan, files.size() / scan);
  std::printf("scan / bare:        %8.3f  (%+.1f%%)\n", scan / bare, (scan / bare - 1.0) * 100.0);

  TempFolder plainTree;
  LARGE_INTEGER madeStart = Now();
  std::vector<std::string> plain = MakeTree(plainTree.path(), 500, 99, ".txt");
  double made = Seconds(madeStart, Now());
  double walk = TimeScan(context, plainTree.path());
  std::printf("non-FLV tree:       %d entries (500 folders, %d files), made in %.1f s\n",
              500 + static_cast<int>(plain.size()), static_cast<int>(plain.size()), made);
  std::printf("walk of that tree:  %8.3f s  (scan counted %d)\n", walk, context.scannedCount);
  return 0;
}
