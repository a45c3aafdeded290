// Finding a companion program beside Norvane, as a file or through a shortcut.
#include "app/tool_discovery.h"

#include <objbase.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "base/bounded_text.h"
#include "base/code_page_windows.h"
#include "base/options.h"
#include "base/shift_jis_path.h"
#include "engine/entry_name_rules.h"

namespace {

bool LoadAndReadLink(IShellLinkA* link, IPersistFile* file, const char* linkPath, char* target) {
  std::wstring widePath;
  if (!WidePathFromAnsi(linkPath, widePath)) return false;
  if (file->Load(widePath.c_str(), STGM_READ) != S_OK) return false;
  if (link->Resolve(nullptr, SLR_ANY_MATCH) != S_OK) return false;
  // S_FALSE means a shortcut without a file path: not a program.
  if (link->GetPath(target, kPathSize, nullptr, 0) != S_OK) {
    target[0] = '\0';
    return false;
  }
  return true;
}

}  // namespace

bool ResolveShortcut(const char* linkPath, char* target) {
  target[0] = '\0';
  IShellLinkA* link = nullptr;
  if (CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                       reinterpret_cast<void**>(&link)) != S_OK) {
    return false;
  }
  IPersistFile* file = nullptr;
  if (link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)) != S_OK) {
    link->Release();
    return false;
  }
  bool resolved = LoadAndReadLink(link, file, linkPath, target);
  file->Release();
  link->Release();
  return resolved;
}

bool LocateTool(const char* candidate, char* out) {
  out[0] = '\0';
  if (IsExistingFile(candidate)) return CopyText(out, kPathSize, candidate);

  char linkPath[kPathSize];
  if (!CopyText(linkPath, sizeof(linkPath), candidate) ||
      !AppendText(linkPath, sizeof(linkPath), ".lnk")) {
    return false;
  }
  char target[kPathSize];
  // One level only: a shortcut that leads to a shortcut, itself included, leads to no program.
  if (IsExistingFile(linkPath) && ResolveShortcut(linkPath, target) && IsExistingFile(target) &&
      !IsShortcutPath(target)) {
    return CopyText(out, kPathSize, target);
  }
  return false;
}
