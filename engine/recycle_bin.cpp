// Moving one file or folder to the recycle bin.
// The shell declares IFileOperation's progress sink only for IE 7 and later.
#undef _WIN32_IE
#define _WIN32_IE 0x0700

#include "engine/recycle_bin.h"

#include <objbase.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/bounded_text.h"
#include "base/code_page_windows.h"
#include "base/options.h"
#include "base/shift_jis_path.h"
#include "engine/desktop_trash.h"

namespace {

enum class MoveOutcome { Moved, NotMoved, Unavailable };

// True for the dialog class, by atom or by name: every question and error box of the shell.
bool IsDialogClass(LPCWSTR className) {
  if (IS_INTRESOURCE(className)) return LOWORD(reinterpret_cast<ULONG_PTR>(className)) == 0x8002;
  return className != nullptr && lstrcmpW(className, L"#32770") == 0;
}

// While it lives, no dialog box can be made on this thread: the shell's question whether to
// delete for good, whose default is yes, then never appears and counts as a no. Other windows
// (COM's hidden ones) are left alone.
class NoBoxesOnThisThread {
 public:
  NoBoxesOnThisThread()
      : hook_(SetWindowsHookExW(WH_CBT, RefuseBoxes, nullptr, GetCurrentThreadId())) {}
  ~NoBoxesOnThisThread() {
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  }
  NoBoxesOnThisThread(const NoBoxesOnThisThread&) = delete;
  NoBoxesOnThisThread& operator=(const NoBoxesOnThisThread&) = delete;
  bool active() const { return hook_ != nullptr; }

 private:
  static LRESULT CALLBACK RefuseBoxes(int code, WPARAM window, LPARAM details) {
    if (code == HCBT_CREATEWND) {
      const CREATESTRUCTW& create = *reinterpret_cast<CBT_CREATEWNDW*>(details)->lpcs;
      if ((create.style & WS_CHILD) == 0 && IsDialogClass(create.lpszClass)) return 1;
    }
    return CallNextHookEx(nullptr, code, window, details);
  }
  HHOOK hook_;
};

// COM for this call, on a thread that may not have it yet.
class ComForThisCall {
 public:
  ComForThisCall()
      : initialised_(
            SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {
  }
  ~ComForThisCall() {
    if (initialised_) CoUninitialize();
  }
  ComForThisCall(const ComForThisCall&) = delete;
  ComForThisCall& operator=(const ComForThisCall&) = delete;

 private:
  bool initialised_;
};

// Lets a deletion go only into the bin: the shell leaves TSF_DELETE_RECYCLE_IF_POSSIBLE out
// when it would delete for good.
class RecycleOnlySink final : public IFileOperationProgressSink {
 public:
  bool refused = false;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (id == IID_IUnknown || id == IID_IFileOperationProgressSink) {
      *out = static_cast<IFileOperationProgressSink*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Lives on the caller's stack for the whole operation.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE PreDeleteItem(DWORD flags, IShellItem*) override {
    if (flags & TSF_DELETE_RECYCLE_IF_POSSIBLE) return S_OK;
    refused = true;
    return E_ABORT;
  }
  HRESULT STDMETHODCALLTYPE StartOperations() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE FinishOperations(HRESULT) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PreRenameItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PostRenameItem(DWORD, IShellItem*, LPCWSTR, HRESULT,
                                           IShellItem*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PreMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT,
                                         IShellItem*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PreCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT,
                                         IShellItem*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostDeleteItem(DWORD, IShellItem*, HRESULT, IShellItem*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PreNewItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PostNewItem(DWORD, IShellItem*, LPCWSTR, LPCWSTR, DWORD, HRESULT,
                                        IShellItem*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE UpdateProgress(UINT, UINT) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ResetTimer() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PauseTimer() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ResumeTimer() override { return S_OK; }
};

constexpr DWORD kFileOperationFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI |
                                      FOF_ALLOWUNDO | FOFX_RECYCLEONDELETE | FOFX_EARLYFAILURE;

MoveOutcome PerformRecycle(IFileOperation& operation, IShellItem& item, HWND owner) {
  HRESULT flags = operation.SetOperationFlags(kFileOperationFlags);
  if (flags == E_NOTIMPL) return MoveOutcome::Unavailable;
  if (FAILED(flags)) return MoveOutcome::NotMoved;
  if (owner != nullptr) operation.SetOwnerWindow(owner);
  RecycleOnlySink sink;
  DWORD cookie = 0;
  HRESULT advised = operation.Advise(&sink, &cookie);
  // Without the sink nothing stops a deletion for good.
  if (advised == E_NOTIMPL) return MoveOutcome::Unavailable;
  if (FAILED(advised)) return MoveOutcome::NotMoved;
  HRESULT result = operation.DeleteItem(&item, nullptr);
  if (SUCCEEDED(result)) result = operation.PerformOperations();
  BOOL aborted = FALSE;
  if (FAILED(operation.GetAnyOperationsAborted(&aborted))) aborted = TRUE;
  operation.Unadvise(cookie);
  if (result == E_NOTIMPL) return MoveOutcome::Unavailable;
  return SUCCEEDED(result) && !aborted && !sink.refused ? MoveOutcome::Moved
                                                        : MoveOutcome::NotMoved;
}

MoveOutcome RecycleWithFileOperation(const std::wstring& path, HWND owner) {
  ComForThisCall com;
  IFileOperation* operation = nullptr;
  if (FAILED(
          CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&operation)))) {
    return MoveOutcome::Unavailable;
  }
  IShellItem* item = nullptr;
  MoveOutcome outcome = MoveOutcome::NotMoved;
  if (SUCCEEDED(SHCreateItemFromParsingName(path.c_str(), nullptr, IID_PPV_ARGS(&item)))) {
    outcome = PerformRecycle(*operation, *item, owner);
    item->Release();
  }
  operation->Release();
  return outcome;
}

// Where the shell has no IFileOperation (Wine): the older call, which would ask before deleting
// for good; the question cannot appear, so it deletes nothing.
MoveOutcome RecycleWithShellFunction(const char* path, HWND owner) {
  // The shell takes a list of paths ended by an empty one: hence the second zero.
  char from[kPathSize + 1];
  if (!CopyText(from, kPathSize, path)) return MoveOutcome::NotMoved;
  from[std::strlen(from) + 1] = '\0';
  SHFILEOPSTRUCTA operation = {};
  operation.hwnd = owner;
  operation.wFunc = FO_DELETE;
  operation.pFrom = from;
  operation.pTo = nullptr;
  operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_WANTNUKEWARNING;
  if (SHFileOperationA(&operation) != 0) return MoveOutcome::NotMoved;
  // A question that was not answered yes leaves the file and still returns 0.
  return operation.fAnyOperationsAborted ? MoveOutcome::NotMoved : MoveOutcome::Moved;
}

// A path that cannot be asked about counts as still there: the move is then not a success.
bool Exists(const std::wstring& path) {
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  DWORD error = GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

MoveOutcome MoveWithoutAnyBox(const char* path, const std::wstring& widePath, HWND owner) {
  NoBoxesOnThisThread noBoxes;
  if (!noBoxes.active()) return MoveOutcome::NotMoved;
  MoveOutcome outcome = RecycleWithFileOperation(widePath, owner);
  if (outcome == MoveOutcome::Unavailable) outcome = RecycleWithShellFunction(path, owner);
  return outcome;
}

}  // namespace

bool RecyclePath(const char* path, HWND owner) {
  // The shell deletes a relative path for good instead of recycling it.
  if (!IsFullyQualifiedPath(path)) return false;
  std::wstring widePath;
  if (!WidePathFromAnsi(path, widePath)) return false;
  // Wine's bin can be too full to take the file, and then it destroys it: look first.
  DesktopTrash trash = FindDesktopTrash();
  if (trash.present && !DesktopTrashHasRoom(trash, BytesToMove(widePath))) return false;
  std::vector<std::wstring> trashedBefore = TrashedFileNames(trash, widePath);
  bool moved = MoveWithoutAnyBox(path, widePath, owner) == MoveOutcome::Moved && !Exists(widePath);
  if (!moved && trash.present) RemoveFragmentOfFailedMove(trash, trashedBefore, widePath);
  return moved;
}
