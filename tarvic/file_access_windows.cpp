// The Windows file layer: wide-character opens with write sharing denied, and overlapped-offset reads.
#include "file_access_windows.h"

#include <windows.h>

#include "flv_checker.h"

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

int OpenWindows(void*, const std::string& path, ByteSource* source, std::string* message) {
  std::wstring wide = OpenablePath(WideFromUtf8(path));
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    *message = "a folder, not a file";
    return kExitUnjudged;
  }
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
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

void CloseWindows(void*, ByteSource* source) {
  WindowsFile* file = static_cast<WindowsFile*>(source->context);
  CloseHandle(file->handle);
  delete file;
  source->context = nullptr;
}

}  // namespace

FileAccess WindowsFileAccess() {
  FileAccess access;
  access.open = OpenWindows;
  access.close = CloseWindows;
  return access;
}

std::wstring WideFromUtf8(const std::string& text) {
  if (text.empty()) return std::wstring();
  int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  return wide;
}

std::string Utf8FromWide(const std::wstring& text) {
  if (text.empty()) return std::string();
  int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &narrow[0], length, nullptr, nullptr);
  return narrow;
}

void WriteUtf8To(unsigned long standardHandle, const std::string& text) {
  if (text.empty()) return;
  HANDLE handle = GetStdHandle(standardHandle);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;  // started without a console: say nothing
  DWORD mode;
  DWORD written;
  if (GetConsoleMode(handle, &mode)) {
    std::wstring wide = WideFromUtf8(text);
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
}
