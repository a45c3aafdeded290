// The recycle bin that Wine keeps as the desktop trash ($XDG_DATA_HOME/Trash): whether it can
// take a path, and what a move it could not finish left in it.
#include "engine/desktop_trash.h"

#include <algorithm>
#include <cstring>

#include "base/code_page_windows.h"

namespace {

// Room beyond the bytes themselves: the restore record and the folder entries, a few blocks.
constexpr uint64_t kRoomForRecords = 16 * 1024;

// Wine's own export: a Linux path as a Windows one, on a buffer from the process heap.
using DosFileNameFunction = WCHAR*(CDECL*)(const char* unixPath);

DosFileNameFunction WineDosFileName() {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (kernel == nullptr) return nullptr;
  return reinterpret_cast<DosFileNameFunction>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_dos_file_name")));
}

// A Linux environment value as Linux holds it (UTF-8); "" when unset.
std::string UnixEnvironmentValue(const wchar_t* name) {
  wchar_t value[1024];
  DWORD length = GetEnvironmentVariableW(name, value, 1024);
  if (length == 0 || length >= 1024) return "";
  return Utf8FromWide(value);
}

// Where Wine looks: $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share.
std::string UnixDataHome() {
  std::string dataHome = UnixEnvironmentValue(L"XDG_DATA_HOME");
  if (!dataHome.empty() && dataHome[0] == '/') return dataHome;
  std::string home = UnixEnvironmentValue(L"HOME");
  return home.empty() ? std::string() : home + "/.local/share";
}

std::wstring DosPathOf(DosFileNameFunction convert, const std::string& unixPath) {
  WCHAR* dos = convert(unixPath.c_str());
  if (dos == nullptr) return L"";
  std::wstring path = dos;
  HeapFree(GetProcessHeap(), 0, dos);
  return path;
}

bool IsFolder(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

uint64_t Join(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

bool IsDotName(const wchar_t* name) {
  return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0;
}

uint64_t BytesInFolder(const std::wstring& folder) {
  uint64_t total = 0;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return 0;
  do {
    if (IsDotName(entry.cFileName) || (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      total += BytesInFolder(folder + L"\\" + entry.cFileName);
    } else {
      total += Join(entry.nFileSizeHigh, entry.nFileSizeLow);
    }
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return total;
}

std::wstring NameOf(const std::wstring& path) {
  size_t separator = path.find_last_of(L'\\');
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// Wine names the entry after the file, with a number added when the name is taken: every such
// name begins with the name's stem.
std::wstring StemOf(const std::wstring& path) {
  std::wstring name = NameOf(path);
  size_t dot = name.find_last_of(L'.');
  return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

HANDLE OpenToRead(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// True when the file fragment holds the first bytes of source and nothing else.
bool IsPrefixCopyOf(const std::wstring& fragment, const std::wstring& source) {
  HANDLE part = OpenToRead(fragment);
  HANDLE whole = OpenToRead(source);
  bool prefix = part != INVALID_HANDLE_VALUE && whole != INVALID_HANDLE_VALUE;
  LARGE_INTEGER partSize = {}, wholeSize = {};
  prefix = prefix && GetFileSizeEx(part, &partSize) && GetFileSizeEx(whole, &wholeSize) &&
           partSize.QuadPart <= wholeSize.QuadPart;
  std::vector<char> partBytes(64 * 1024), wholeBytes(64 * 1024);
  while (prefix) {
    DWORD partRead = 0, wholeRead = 0;
    prefix = ReadFile(part, partBytes.data(), static_cast<DWORD>(partBytes.size()), &partRead,
                      nullptr) &&
             ReadFile(whole, wholeBytes.data(), partRead, &wholeRead, nullptr) &&
             wholeRead == partRead &&
             std::memcmp(partBytes.data(), wholeBytes.data(), partRead) == 0;
    if (partRead == 0) break;
  }
  if (part != INVALID_HANDLE_VALUE) CloseHandle(part);
  if (whole != INVALID_HANDLE_VALUE) CloseHandle(whole);
  return prefix;
}

bool HasRestoreRecord(const DesktopTrash& trash, const std::wstring& name) {
  return GetFileAttributesW((trash.folder + L"\\info\\" + name + L".trashinfo").c_str()) !=
         INVALID_FILE_ATTRIBUTES;
}

}  // namespace

DesktopTrash FindDesktopTrash() {
  DesktopTrash trash;
  DosFileNameFunction convert = WineDosFileName();
  if (convert == nullptr) return trash;
  trash.present = true;
  std::string dataHome = UnixDataHome();
  if (dataHome.empty()) return trash;
  std::wstring dosDataHome = DosPathOf(convert, dataHome);
  trash.dataHomeExists = !dosDataHome.empty() && IsFolder(dosDataHome);
  trash.folder = DosPathOf(convert, dataHome + "/Trash");
  return trash;
}

uint64_t BytesToMove(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return 0;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return BytesInFolder(path);
  return Join(data.nFileSizeHigh, data.nFileSizeLow);
}

bool DesktopTrashHasRoom(const DesktopTrash& trash, uint64_t bytes) {
  // Without the data home Wine has no bin at all and deletes for good.
  if (!trash.present || !trash.dataHomeExists || trash.folder.empty()) return false;
  std::wstring measured = trash.folder;
  if (!IsFolder(measured)) measured = trash.folder.substr(0, trash.folder.find_last_of(L'\\'));
  ULARGE_INTEGER available = {}, total = {}, free = {};
  if (!GetDiskFreeSpaceExW(measured.c_str(), &available, &total, &free)) return false;
  return available.QuadPart >= kRoomForRecords && available.QuadPart - kRoomForRecords >= bytes;
}

std::vector<std::wstring> TrashedFileNames(const DesktopTrash& trash, const std::wstring& path) {
  std::vector<std::wstring> names;
  if (!trash.present || trash.folder.empty()) return names;
  // Only the names a move of path could take: a bin of thousands is not listed whole each time.
  WIN32_FIND_DATAW entry;
  std::wstring pattern = trash.folder + L"\\files\\" + StemOf(path) + L"*";
  HANDLE find = FindFirstFileW(pattern.c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!IsDotName(entry.cFileName)) names.push_back(entry.cFileName);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return names;
}

void RemoveFragmentOfFailedMove(const DesktopTrash& trash, const std::vector<std::wstring>& before,
                                const std::wstring& path) {
  DWORD source = GetFileAttributesW(path.c_str());
  // A source that is gone leaves its only bytes in the trash: they stay.
  if (source == INVALID_FILE_ATTRIBUTES) return;
  std::wstring stem = StemOf(path);
  for (const std::wstring& name : TrashedFileNames(trash, path)) {
    if (std::find(before.begin(), before.end(), name) != before.end()) continue;
    if (name.compare(0, stem.size(), stem) != 0 || HasRestoreRecord(trash, name)) continue;
    std::wstring fragment = trash.folder + L"\\files\\" + name;
    DWORD attributes = GetFileAttributesW(fragment.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      continue;
    if (source & FILE_ATTRIBUTE_DIRECTORY) {
      // Only an empty folder: anything inside is not known to be a copy.
      if (attributes & FILE_ATTRIBUTE_DIRECTORY) RemoveDirectoryW(fragment.c_str());
    } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) && IsPrefixCopyOf(fragment, path)) {
      DeleteFileW(fragment.c_str());
    }
  }
}
