// The file index through ntdll's file information query, which Windows 7 offers no other way.
#include "file_index_windows.h"

namespace {

// Laid out as the IO_STATUS_BLOCK the native call fills: the union gives its first field pointer
// width, so information lies at offset 8 in a 64-bit build.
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

bool FileIndexOfOpenFile(HANDLE file, uint64_t* index) {
  QueryInformationFile query = QueryFunction();
  if (query == nullptr) return false;
  IoStatus status = {};
  LARGE_INTEGER number = {};
  // An NTSTATUS below zero is an error or a warning; index is then left as it was.
  if (query(file, &status, &number, sizeof number, kFileInternalInformation) < 0) return false;
  if (index != nullptr) *index = static_cast<uint64_t>(number.QuadPart);
  return true;
}
