// The Windows file layer: wide-character opens with write sharing denied, overlapped-offset reads,
// and folder listings that name no link, junction or 8.3 short name.
#include "file_access_windows.h"

#include <windows.h>

#include <cwchar>

#include "base/file_names.h"
#include "flv/flv_checker.h"

namespace {

struct WindowsFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
};

int64_t ReadHandleAt(void* context, uint64_t offset, uint8_t* dst, size_t size) {
  HANDLE handle = static_cast<WindowsFile*>(context)->handle;
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  if (!ReadFile(handle, dst, want, &got, &at)) return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  return got;
}

bool HandleSize(void* context, uint64_t* size) {
  LARGE_INTEGER now;
  if (!GetFileSizeEx(static_cast<WindowsFile*>(context)->handle, &now)) return false;
  *size = static_cast<uint64_t>(now.QuadPart);
  return true;
}

// What a file opened without following its reparse point really is.
bool IsLinkOrFolder(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO information;
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &information,
                                    sizeof(information))) {
    return true;  // cannot be told: refused
  }
  return (information.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
         IsLinkReparsePoint(information.FileAttributes, information.ReparseTag);
}

int OpenWindowsWith(DWORD extraFlags, const std::string& path, ByteSource* source,
                    std::string* message) {
  std::wstring wide = OpenablePath(WideFromUtf8(path));
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    *message = "a folder, not a file";
    return kExitUnjudged;
  }
  HANDLE handle =
      CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | extraFlags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION) {
      *message = "another program has the file open for writing";
      return kExitInUse;
    }
    *message = "cannot open (error " + std::to_string(error) + ")";
    return kExitUnjudged;
  }
  LARGE_INTEGER size;
  if ((extraFlags & FILE_FLAG_OPEN_REPARSE_POINT) && IsLinkOrFolder(handle)) {
    *message = "became a link since its folder was read";
    CloseHandle(handle);
    return kExitUnjudged;
  }
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
    *message = "not a regular file";
    CloseHandle(handle);
    return kExitUnjudged;
  }
  WindowsFile* file = new WindowsFile;
  file->handle = handle;
  source->context = file;
  source->readAt = ReadHandleAt;
  source->currentSize = HandleSize;
  source->size = static_cast<uint64_t>(size.QuadPart);
  return 0;
}

int OpenWindows(void*, const std::string& path, ByteSource* source, std::string* message) {
  return OpenWindowsWith(0, path, source, message);
}

// A file the walk listed: a junction or link put in its place since is opened as itself and
// refused.
int OpenListedWindows(void*, const std::string& path, ByteSource* source, std::string* message) {
  return OpenWindowsWith(FILE_FLAG_OPEN_REPARSE_POINT, path, source, message);
}

void CloseWindows(void*, ByteSource* source) {
  WindowsFile* file = static_cast<WindowsFile*>(source->context);
  CloseHandle(file->handle);
  delete file;
  source->context = nullptr;
}

bool IsWindowsFolder(void*, const std::string& path) {
  DWORD attributes = GetFileAttributesW(OpenablePath(WideFromUtf8(path)).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Where path really lies, every link on the way followed; empty when that cannot be told.
std::wstring FinalPathOf(const std::wstring& path) {
  HANDLE handle = CreateFileW(OpenablePath(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::wstring();
  std::wstring final(32768, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle, &final[0], static_cast<DWORD>(final.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(handle);
  if (length == 0 || length >= final.size()) return std::wstring();
  final.resize(length);
  return final;
}

bool SameName(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// A junction or symbolic link shows its reparse point; a Linux link under Wine may show as a
// plain file or folder, and only where it really leads tells it from one. A reparse point of
// another kind (a cloud-synced or deduplicated file or folder) is the user's own and is walked.
EntryKind KindOfEntry(const WIN32_FIND_DATAW& data, const std::wstring& folder,
                      const std::wstring& realFolder) {
  if (IsLinkReparsePoint(data.dwFileAttributes, data.dwReserved0)) return EntryKind::kOther;
  bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  std::wstring real = FinalPathOf(JoinPath(folder, data.cFileName));
  if (real.empty()) {
    // Cannot be told: a folder is left alone; a file is named, and its open will say what is wrong.
    return isFolder ? EntryKind::kOther : EntryKind::kFile;
  }
  if (!SameName(real, JoinPath(realFolder, data.cFileName))) return EntryKind::kOther;
  return isFolder ? EntryKind::kFolder : EntryKind::kFile;
}

bool ListWindowsFolder(void*, const std::string& folder, std::vector<ListedEntry>* entries,
                       std::string* message) {
  std::wstring wideFolder = WideFromUtf8(folder);
  while (wideFolder.size() > 3 && (wideFolder.back() == L'\\' || wideFolder.back() == L'/'))
    wideFolder.pop_back();
  std::wstring realFolder = FinalPathOf(wideFolder);
  if (realFolder.empty()) {
    *message = "cannot read the folder (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  std::wstring pattern = JoinPath(wideFolder, L"*");
  WIN32_FIND_DATAW data;
  // The basic level leaves out the 8.3 short names: only the real names are ever matched.
  HANDLE find = FindFirstFileExW(OpenablePath(pattern).c_str(), FindExInfoBasic, &data,
                                 FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return true;
    *message = "cannot read the folder (error " + std::to_string(error) + ")";
    return false;
  }
  do {
    if (std::wcscmp(data.cFileName, L".") == 0 || std::wcscmp(data.cFileName, L"..") == 0) continue;
    entries->push_back({Utf8FromWide(data.cFileName), KindOfEntry(data, wideFolder, realFolder)});
  } while (FindNextFileW(find, &data));
  DWORD error = GetLastError();
  FindClose(find);
  if (error != ERROR_NO_MORE_FILES) {
    *message = "cannot read the whole folder (error " + std::to_string(error) + ")";
    return false;
  }
  return true;
}

}  // namespace

bool IsLinkReparsePoint(unsigned long attributes, unsigned long tag) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  return tag == 0 || IsReparseTagNameSurrogate(tag);
}

// Paths past MAX_PATH open only in their \\?\ form, which Windows takes literally: the / that it
// would otherwise read as \ must become one first.
std::wstring OpenablePath(const std::wstring& path) {
  bool driveAbsolute = path.size() > 2 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
  if (path.size() < MAX_PATH || !driveAbsolute) return path;
  std::wstring translated = path;
  for (wchar_t& c : translated) {
    if (c == L'/') c = L'\\';
  }
  return L"\\\\?\\" + translated;
}

FileAccess WindowsFileAccess() {
  FileAccess access;
  access.open = OpenWindows;
  access.close = CloseWindows;
  access.openListed = OpenListedWindows;
  access.isFolder = IsWindowsFolder;
  access.listFolder = ListWindowsFolder;
  access.separator = '\\';
  return access;
}

void WriteUtf8To(unsigned long standardHandle, const std::string& text) {
  if (text.empty()) return;
  HANDLE handle = GetStdHandle(standardHandle);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
    return;  // started without a console: say nothing
  DWORD mode;
  DWORD written;
  if (GetConsoleMode(handle, &mode)) {
    std::wstring wide = WideFromUtf8(text);
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
}
