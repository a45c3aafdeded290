// Before a group's copies go to the bin: the file the group keeps and each copy, held open
// without write sharing, proven to be the files the scan compared, still reached inside the
// chosen folder, and still holding the bytes that made them a group.
#include "move_check_windows.h"

#include <cstring>
#include <vector>

#include "base/code_page_windows.h"
#include "base/options.h"
#include "base/shift_jis_path.h"
#include "media_groups.h"

namespace {

const size_t kResolvedSize = 2 * kPathSize;
const DWORD kCompareChunk = 256 * 1024;

bool FinalPathOf(HANDLE handle, std::wstring& path) {
  WCHAR resolved[kResolvedSize];
  DWORD length = GetFinalPathNameByHandleW(handle, resolved, kResolvedSize,
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= kResolvedSize) return false;
  path = resolved;
  return true;
}

bool SamePathIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Where path should really lie: below the root's real location by its own part below the root.
bool ExpectedLocation(const std::string& path, const MoveRoot& root, std::wstring& expected) {
  if (!IsPathInsideFolder(path.c_str(), root.folder.c_str())) return false;
  // A drive's root ends in its separator; any other folder is followed by one.
  size_t start = root.folder.size();
  if (path[start] == '\\') start++;
  std::wstring below;
  if (!WidePathFromAnsi(path.substr(start).c_str(), below)) return false;
  expected = root.resolved + L"\\" + below;
  return true;
}

// Reads at an offset, so that one kept file is compared with each copy from its start.
bool ReadExactlyAt(HANDLE file, uint64_t offset, char* buffer, DWORD size) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  return ReadFile(file, buffer, size, &got, &at) && got == size;
}

// A held file as the tag walk's open file: positioned reads, so two walks never disturb each
// other. The held handle is the move check's own (no write sharing), not one the file layer opened.
class VerifiedFileReading : public OpenedFile {
 public:
  explicit VerifiedFileReading(const VerifiedFile& file) : file_(file) {}
  int64_t ReadAt(uint64_t offset, uint8_t* dst, size_t size) const override {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (ReadFile(file_.handle(), dst, static_cast<DWORD>(size), &got, &at)) return got;
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  // Held without write sharing: nobody can change its size while it is compared.
  bool CurrentSize(uint64_t* size) const override {
    *size = file_.size();
    return true;
  }
  bool Describe(FileDescription*) const override { return false; }
  uint64_t OpenedSize() const override { return file_.size(); }

 private:
  const VerifiedFile& file_;
};

}  // namespace

bool PrepareMoveRoot(const char* folder, MoveRoot& root) {
  root.folder = folder;
  std::wstring wide;
  if (!WidePathFromAnsi(folder, wide)) return false;
  HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool resolved = FinalPathOf(handle, root.resolved);
  CloseHandle(handle);
  if (resolved && !root.resolved.empty() && root.resolved.back() == L'\\') root.resolved.pop_back();
  return resolved;
}

VerifiedFile::VerifiedFile(const std::string& path, bool toBeMoved)
    : path_(path), handle_(INVALID_HANDLE_VALUE), identity_() {
  std::wstring wide;
  if (!WidePathFromAnsi(path.c_str(), wide)) return;
  DWORD sharing = FILE_SHARE_READ | (toBeMoved ? FILE_SHARE_DELETE : 0);
  handle_ = CreateFileW(wide.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  identity_ = IdentityOfOpenFile(handle_);
}

VerifiedFile::~VerifiedFile() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

bool VerifiedFile::IsAsListed(const FileIdentity& listed, const MoveRoot& root) const {
  if (!identity_.known || GetFileType(handle_) != FILE_TYPE_DISK) return false;
  if (identity_.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
    return false;
  if (!IsSameUnchangedFile(listed, identity_)) return false;
  std::wstring expected, actual;
  return ExpectedLocation(path_, root, expected) && FinalPathOf(handle_, actual) &&
         SamePathIgnoringCase(expected, actual);
}

bool HoldsKeptBytes(const VerifiedFile& kept, const VerifiedFile& copy, bool incomplete) {
  uint64_t length = copy.size();
  if (incomplete ? length >= kept.size() : length != kept.size()) return false;
  std::vector<char> keptBytes(kCompareChunk), copyBytes(kCompareChunk);
  for (uint64_t offset = 0; offset < length;) {
    uint64_t left = length - offset;
    DWORD chunk = left < kCompareChunk ? static_cast<DWORD>(left) : kCompareChunk;
    if (!ReadExactlyAt(kept.handle(), offset, keptBytes.data(), chunk) ||
        !ReadExactlyAt(copy.handle(), offset, copyBytes.data(), chunk) ||
        std::memcmp(keptBytes.data(), copyBytes.data(), chunk) != 0)
      return false;
    offset += chunk;
  }
  return true;
}

bool HoldsKeptMedia(const VerifiedFile& kept, const VerifiedFile& copy, bool incomplete) {
  // The reads can run out of memory; no exception may leave the move.
  try {
    VerifiedFileReading keptFile(kept), copyFile(copy);
    return HoldsSameMedia(SourceOf(keptFile), SourceOf(copyFile), incomplete);
  } catch (...) {
    return false;
  }
}
