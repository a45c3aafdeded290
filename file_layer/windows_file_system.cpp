// The file layer on Windows: wide-character opens, writers refused by denying them the sharing,
// overlapped-offset reads, listings that name no link, junction or 8.3 short name, and outputs
// that never replace an existing file.
#include "file_layer/windows_file_system.h"

#include <cwchar>

#include "base/code_page_windows.h"
#include "base/file_names.h"
#include "file_layer/link_rule.h"

namespace {

// Every path in backslashes, in the form Windows opens whatever its length.
std::wstring WidePath(const std::string& path) {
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

bool IsFolderAt(const std::wstring& wide) {
  DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

struct BasicFacts {
  uint64_t lastWriteTime = 0;
  DWORD attributes = 0;
};

bool ReadBasicFacts(HANDLE handle, BasicFacts* facts) {
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) return false;
  facts->lastWriteTime = static_cast<uint64_t>(basic.LastWriteTime.QuadPart);
  facts->attributes = basic.FileAttributes;
  return true;
}

// What a file opened without following its reparse point really is: a folder, or a link or
// junction, is refused; a reparse point of another kind is the user's own file. The tag is asked
// for only when there is a reparse point: one query less for the many plain files.
bool IsLinkOrFolder(HANDLE handle, const BasicFacts& basic) {
  if (basic.attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
  if ((basic.attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  FILE_ATTRIBUTE_TAG_INFO information;
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &information,
                                    sizeof(information))) {
    return true;  // cannot be told: refused
  }
  return (information.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
         IsLinkReparsePoint(information.FileAttributes, information.ReparseTag);
}

class WindowsOpenFile : public OpenedFile {
 public:
  WindowsOpenFile(WindowsFileSystem& files, HANDLE handle, uint64_t size, const BasicFacts* facts)
      : files_(files), handle_(handle), size_(size), basicKnown_(facts != nullptr) {
    if (facts != nullptr) basic_ = *facts;
  }
  ~WindowsOpenFile() override { CloseHandle(handle_); }

  int64_t ReadAt(uint64_t offset, uint8_t* dst, size_t size) const override {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    if (!ReadFile(handle_, dst, want, &got, &at))
      return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return got;
  }

  bool CurrentSize(uint64_t* size) const override {
    LARGE_INTEGER now;
    if (!GetFileSizeEx(handle_, &now)) return false;
    *size = static_cast<uint64_t>(now.QuadPart);
    return true;
  }

  // The size as the open read it; the rest asked for the first time, with the volume at most once
  // a scan, and kept. The file is held open, and a size that changed since shows when the bytes run
  // short.
  bool Describe(FileDescription* description) const override {
    if (!described_) {
      BasicFacts basic = basic_;
      DWORD volume = 0;
      if ((!basicKnown_ && !ReadBasicFacts(handle_, &basic)) ||
          !files_.VolumeOf(handle_, &volume) ||
          !FileIndexOfHandle(handle_, &description_.identity.index))
        return false;
      description_.size = size_;
      description_.identity.volume = volume;
      description_.lastWriteTime = basic.lastWriteTime;
      description_.attributes = basic.attributes;
      described_ = true;
    }
    *description = description_;
    return true;
  }

  uint64_t OpenedSize() const override { return size_; }

 private:
  WindowsFileSystem& files_;
  HANDLE handle_;
  uint64_t size_;
  bool basicKnown_;
  BasicFacts basic_;
  // Asked once from one thread: the finder describes a file as it opens it.
  mutable bool described_ = false;
  mutable FileDescription description_;
};

class WindowsNewFile : public NewFile {
 public:
  explicit WindowsNewFile(HANDLE handle) : handle_(handle) {}
  ~WindowsNewFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  bool Write(const uint8_t* data, size_t size) override {
    while (size > 0) {
      DWORD piece = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
      DWORD written = 0;
      if (!WriteFile(handle_, data, piece, &written, nullptr) || written == 0) return false;
      data += written;
      size -= written;
    }
    return true;
  }

  bool Finish() override {
    bool flushed = FlushFileBuffers(handle_) != FALSE;
    bool closed = CloseHandle(handle_) != FALSE;
    handle_ = INVALID_HANDLE_VALUE;
    return flushed && closed;
  }

 private:
  HANDLE handle_;
};

std::unique_ptr<OpenedFile> Refuse(HANDLE handle, OpenFailure failure, const std::string& message,
                                   OpenError* error) {
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  error->failure = failure;
  error->message = message;
  return nullptr;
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

struct IoStatus {
  union {
    LONG status;
    void* pointer;
  };
  ULONG_PTR information;
};

constexpr int kFileInternalInformation = 6;
using QueryInformationFile = LONG(WINAPI*)(HANDLE, IoStatus*, void*, ULONG, int);

QueryInformationFile QueryFunction() {
  static QueryInformationFile query =
      reinterpret_cast<QueryInformationFile>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationFile")));
  return query;
}

}  // namespace

std::unique_ptr<OpenedFile> WindowsFileSystem::Open(const std::string& path, const OpenRules& rules,
                                                    OpenError* error) {
  std::wstring wide = WidePath(path);
  bool listed = rules.origin == NameOrigin::kListed;
  if (!listed && IsFolderAt(wide)) {
    return Refuse(INVALID_HANDLE_VALUE, OpenFailure::kUnreadable, "a folder, not a file", error);
  }
  // Denying write sharing makes a file someone is writing fail with a sharing violation; where
  // writers do not matter, every sharing keeps a recorder or a move from being disturbed.
  DWORD sharing = rules.refuseWhileWritten ? FILE_SHARE_READ
                                           : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  DWORD flags =
      rules.pattern == ReadPattern::kProbe ? FILE_FLAG_RANDOM_ACCESS : FILE_FLAG_SEQUENTIAL_SCAN;
  // A listed file that a junction or link took the place of since is opened as itself, refused.
  if (listed) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD failure = GetLastError();
    if (failure == ERROR_SHARING_VIOLATION && rules.refuseWhileWritten) {
      return Refuse(handle, OpenFailure::kInUse, "another program has the file open for writing",
                    error);
    }
    if (listed && IsFolderAt(wide)) {
      return Refuse(handle, OpenFailure::kUnreadable, "a folder, not a file", error);
    }
    return Refuse(handle, OpenFailure::kUnreadable,
                  "cannot open (error " + std::to_string(failure) + ")", error);
  }
  BasicFacts basic;
  if (listed && (!ReadBasicFacts(handle, &basic) || IsLinkOrFolder(handle, basic))) {
    return Refuse(handle, OpenFailure::kUnreadable, "became a link since its folder was read",
                  error);
  }
  LARGE_INTEGER size;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
    return Refuse(handle, OpenFailure::kUnreadable, "not a regular file", error);
  }
  return std::make_unique<WindowsOpenFile>(*this, handle, static_cast<uint64_t>(size.QuadPart),
                                           listed ? &basic : nullptr);
}

bool WindowsFileSystem::VolumeOf(HANDLE handle, DWORD* volume) {
  if (oneVolume_ && volumeKnown_.load()) {
    *volume = volume_.load();
    return true;
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle, &information)) return false;
  *volume = information.dwVolumeSerialNumber;
  volume_.store(*volume);
  volumeKnown_.store(true);
  return true;
}

bool WindowsFileSystem::IsFolder(const std::string& path) { return IsFolderAt(WidePath(path)); }

bool WindowsFileSystem::ListFolder(const std::string& folder, std::vector<ListedEntry>* entries,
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

bool WindowsFileSystem::Exists(const std::string& path) {
  std::wstring wide = WidePath(path);
  if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  DWORD error = GetLastError();
  // A name too long is left to Create, which says so.
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
         !IsNameTooLong(error, wide);
}

bool WindowsFileSystem::FreeSpace(const std::string& folder, uint64_t* bytes) {
  ULARGE_INTEGER available;
  std::wstring wide = WidePath(folder);
  if (!GetDiskFreeSpaceExW(wide.c_str(), &available, nullptr, nullptr)) return false;
  *bytes = available.QuadPart;
  return true;
}

std::unique_ptr<NewFile> WindowsFileSystem::Create(const std::string& path, CreateError* error) {
  // CREATE_NEW: an existing file is never opened; nobody else may write it meanwhile.
  std::wstring wide = WidePath(path);
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD failure = GetLastError();
    error->nameTooLong = IsNameTooLong(failure, wide);
    error->message = ErrorText(failure);
    return nullptr;
  }
  return std::make_unique<WindowsNewFile>(handle);
}

bool WindowsFileSystem::Remove(const std::string& path) {
  return DeleteFileW(WidePath(path).c_str()) != FALSE;
}

bool WindowsFileSystem::RenameWithoutReplacing(const std::string& from, const std::string& to,
                                               std::string* message) {
  // Without MOVEFILE_REPLACE_EXISTING an existing file is never replaced.
  if (MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_WRITE_THROUGH))
    return true;
  *message = ErrorText(GetLastError());
  return false;
}

bool IsLinkReparsePoint(unsigned long attributes, unsigned long tag) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  return IsLinkReparseTag(tag);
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

bool FileIndexOfHandle(HANDLE file, uint64_t* index) {
  QueryInformationFile query = QueryFunction();
  if (query == nullptr) return false;
  IoStatus status = {};
  LARGE_INTEGER number = {};
  if (query(file, &status, &number, sizeof number, kFileInternalInformation) < 0) return false;
  if (index != nullptr) *index = static_cast<uint64_t>(number.QuadPart);
  return true;
}
