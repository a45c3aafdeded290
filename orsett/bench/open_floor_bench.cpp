// What Wine charges for the steps of a scan, file by file, on one tree: listing it, opening each
// file once and reading its first bytes (the floor Orsett.exe is measured against), and asking
// an open file for its identity. Prints figures; run by scripts/bench-orsett, not a test.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/file_identity.h"

namespace {

// Turns two counter readings into seconds. The ticks between them are divided by the counter's
// ticks per second, both as doubles so that fractions survive: 5,000,000 ticks at 10,000,000 a
// second give 0.5.
double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now;
}

// Walks the tree depth first and appends full paths to files, which the recursive calls share. A
// folder that cannot be listed adds nothing, and its siblings are still visited. Each level keeps
// its own listing handle open while it descends.
void ListFiles(const std::wstring& folder, std::vector<std::wstring>& files) {
  WIN32_FIND_DATAW found;
  HANDLE listing = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (listing == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = found.cFileName;
    // Without this the recursion would enter the same folder or its parent again and again.
    if (name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ListFiles(folder + L"\\" + name, files);
    } else {
      files.push_back(folder + L"\\" + name);
    }
  } while (FindNextFileW(listing, &found));
  FindClose(listing);
}

HANDLE OpenForReading(const std::wstring& path) {
  // Sharing read, write and delete lets the open succeed beside programs that hold the file with
  // such access. The reparse flag opens a link itself, not its target.
  return CreateFileW(path.c_str(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_RANDOM_ACCESS, nullptr);
}

// Opens each file, does what step says with it, closes it; the seconds it all took.
template <typename Step>
double EachFile(const std::vector<std::wstring>& files, Step step) {
  LARGE_INTEGER start = Now();
  for (const std::wstring& path : files) {
    HANDLE file = OpenForReading(path);
    // The step is skipped, but the time of the failed attempt stays in the total.
    if (file == INVALID_HANDLE_VALUE) continue;
    step(file);
    CloseHandle(file);
  }
  return Seconds(start, Now());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: open_floor_bench.exe FOLDER\n");
    return 2;
  }
  WCHAR folder[MAX_PATH];
  MultiByteToWideChar(CP_ACP, 0, argv[1], -1, folder, MAX_PATH);
  LARGE_INTEGER start = Now();
  std::vector<std::wstring> files;
  ListFiles(folder, files);
  double listing = Seconds(start, Now());
  // An empty tree divides by 1, so the per-file figures stay finite.
  double count = files.empty() ? 1.0 : static_cast<double>(files.size());

  // The baseline: an empty step leaves only the open, the close and the loop. The later passes
  // repeat these, so subtracting this one leaves the cost of their step.
  double openOnly = EachFile(files, [](HANDLE) {});
  double openAndRead = EachFile(files, [](HANDLE file) {
    char first[64];
    DWORD got = 0;
    // A file shorter than the buffer simply gives fewer bytes.
    ReadFile(file, first, sizeof first, &got, nullptr);
  });
  double information = EachFile(files, [](HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information;
    GetFileInformationByHandle(file, &information);
  });
  double type = EachFile(files, [](HANDLE file) { GetFileType(file); });
  double standard = EachFile(files, [](HANDLE file) {
    FILE_STANDARD_INFO information;
    GetFileInformationByHandleEx(file, FileStandardInfo, &information, sizeof information);
  });
  double basic = EachFile(files, [](HANDLE file) {
    FILE_BASIC_INFO information;
    GetFileInformationByHandleEx(file, FileBasicInfo, &information, sizeof information);
  });
  double index = EachFile(files, [](HANDLE file) { FileIndexOfOpenFile(file); });

  std::printf("files             %zu\n", files.size());
  std::printf("listing           %8.3f s\n", listing);
  std::printf("open+close        %8.3f s  %6.3f ms a file\n", openOnly, openOnly * 1000 / count);
  std::printf("open+read 64 B    %8.3f s  %6.3f ms a file  (the floor's Wine part)\n", openAndRead,
              openAndRead * 1000 / count);
  // With 1000 files, 3.0 s here against 2.0 s for the baseline prints 1.000 ms. Noise between
  // passes can make a cheap step come out negative.
  std::printf("+ information     %8.3f ms a file more\n", (information - openOnly) * 1000 / count);
  std::printf("+ file type       %8.3f ms a file more\n", (type - openOnly) * 1000 / count);
  std::printf("+ standard info   %8.3f ms a file more\n", (standard - openOnly) * 1000 / count);
  std::printf("+ basic info      %8.3f ms a file more\n", (basic - openOnly) * 1000 / count);
  std::printf("+ file index      %8.3f ms a file more\n", (index - openOnly) * 1000 / count);
  return 0;
}
