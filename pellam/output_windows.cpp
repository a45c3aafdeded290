// The Windows output layer: wide names, CREATE_NEW, a flush before the rename, renames that never
// replace.
#include "output_windows.h"

#include <windows.h>

#include "output_names.h"
#include "tarvic/file_access_windows.h"

namespace {

struct WindowsOutput {
  HANDLE handle = INVALID_HANDLE_VALUE;
};

// Every path in backslashes, in the form Windows opens whatever its length.
std::wstring Wide(const std::string& path) {
  std::wstring wide = WideFromUtf8(path);
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  return OpenablePath(wide);
}

std::string ErrorText(DWORD error) {
  char text[256] = "";
  DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                     MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text, sizeof text, nullptr);
  while (length > 0 &&
         (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == '.')) {
    text[--length] = '\0';
  }
  return length > 0 ? std::string(text) : "error " + std::to_string(error);
}

// Windows file systems take at most 255 UTF-16 units a name.
constexpr size_t kLongestName = 255;

size_t LastNameLength(const std::wstring& path) {
  size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? path.size() : path.size() - slash - 1;
}

// Windows says so (and Wine says "not found") when a name is longer than a file system takes.
bool IsNameTooLong(DWORD error, const std::wstring& path) {
  if (error == ERROR_FILENAME_EXCED_RANGE) return true;
  bool couldBeLength =
      error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
  return couldBeLength && LastNameLength(path) > kLongestName;
}

bool Exists(void*, const std::string& path) {
  std::wstring wide = Wide(path);
  if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  DWORD error = GetLastError();
  // Only a name that is surely free counts as free; a name too long is left to create, which says
  // so.
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
         !IsNameTooLong(error, wide);
}

bool IsFolder(void*, const std::string& path) {
  DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FreeSpace(void*, const std::string& folder, uint64_t* bytes) {
  ULARGE_INTEGER available;
  std::wstring wide = Wide(folder);
  if (!GetDiskFreeSpaceExW(wide.c_str(), &available, nullptr, nullptr)) return false;
  *bytes = available.QuadPart;
  return true;
}

bool WriteAll(void* context, const uint8_t* data, size_t size) {
  HANDLE handle = static_cast<WindowsOutput*>(context)->handle;
  while (size > 0) {
    DWORD piece = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(handle, data, piece, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

bool Create(void*, const std::string& path, ByteSink* sink, std::string* message) {
  // CREATE_NEW: an existing file is never opened; nobody else may write it meanwhile.
  std::wstring wide = Wide(path);
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    *message = IsNameTooLong(error, wide) ? TemporaryNameTooLongText(path) : ErrorText(error);
    return false;
  }
  WindowsOutput* output = new WindowsOutput;
  output->handle = handle;
  sink->context = output;
  sink->write = WriteAll;
  return true;
}

bool Close(void*, ByteSink* sink) {
  WindowsOutput* output = static_cast<WindowsOutput*>(sink->context);
  bool flushed = FlushFileBuffers(output->handle) != FALSE;
  bool closed = CloseHandle(output->handle) != FALSE;
  delete output;
  sink->context = nullptr;
  return flushed && closed;
}

bool Remove(void*, const std::string& path) { return DeleteFileW(Wide(path).c_str()) != FALSE; }

bool Rename(void*, const std::string& from, const std::string& to, std::string* message) {
  // Without MOVEFILE_REPLACE_EXISTING an existing file is never replaced.
  if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  *message = ErrorText(GetLastError());
  return false;
}

}  // namespace

OutputAccess WindowsOutputAccess() {
  OutputAccess access;
  access.exists = Exists;
  access.isFolder = IsFolder;
  access.freeSpace = FreeSpace;
  access.create = Create;
  access.close = Close;
  access.remove = Remove;
  access.rename = Rename;
  return access;
}
