// The finder's reads on Windows: Shift-JIS paths handed on to the file layer, and each file opened
// recorded as the move check will compare it.
#include "recording_files_windows.h"

#include "base/code_page_windows.h"

namespace {

// The file layer takes UTF-8; the walk's names are exact in the ANSI code page.
bool Utf8PathFromAnsi(const std::string& path, std::string* utf8) {
  std::wstring wide;
  if (!WidePathFromAnsi(path.c_str(), wide)) return false;
  *utf8 = Utf8FromWide(wide);
  return true;
}

FileIdentity IdentityOf(const FileDescription& description) {
  FileIdentity identity = {};
  identity.known = true;
  identity.volume = static_cast<DWORD>(description.identity.volume);
  identity.index = description.identity.index;
  identity.size = description.size;
  identity.lastWriteTime = description.lastWriteTime;
  identity.attributes = description.attributes;
  return identity;
}

void RecordIdentity(OpenedIdentities& opened, const std::string& path, const FileIdentity& now) {
  auto known = opened.find(path);
  if (known == opened.end()) {
    opened.emplace(path, now);
  } else if (!IsSameUnchangedFile(known->second, now)) {
    known->second.known = false;
  }
}

}  // namespace

std::unique_ptr<OpenedFile> RecordingFiles::Open(const std::string& path, const OpenRules& rules,
                                                 OpenError* error) {
  std::string utf8;
  if (!Utf8PathFromAnsi(path, &utf8)) {
    error->failure = OpenFailure::kUnreadable;
    error->message = "name cannot be read";
    return nullptr;
  }
  std::unique_ptr<OpenedFile> file = platform_.Open(utf8, rules, error);
  if (file == nullptr) return nullptr;
  FileDescription description;
  if (!file->Describe(&description)) {
    error->failure = OpenFailure::kUnreadable;
    error->message = "not a plain file";
    return nullptr;
  }
  if (opened_ != nullptr) RecordIdentity(*opened_, path, IdentityOf(description));
  return file;
}

bool RecordingFiles::IsFolder(const std::string& path) {
  return platform_.IsFolder(Utf8FromAnsi(path));
}

bool RecordingFiles::ListFolder(const std::string& folder, std::vector<ListedEntry>* entries,
                                std::string* message) {
  // Orsett lists with the engine's walk, which alone knows the exact-name rule; names from here
  // would be UTF-8.
  (void)folder;
  (void)entries;
  *message = "listed by the folder walk";
  return false;
}

bool RecordingFiles::Exists(const std::string& path) {
  return platform_.Exists(Utf8FromAnsi(path));
}

bool RecordingFiles::FreeSpace(const std::string& folder, uint64_t* bytes) {
  return platform_.FreeSpace(Utf8FromAnsi(folder), bytes);
}

std::unique_ptr<NewFile> RecordingFiles::Create(const std::string& path, CreateError* error) {
  return platform_.Create(Utf8FromAnsi(path), error);
}

bool RecordingFiles::Remove(const std::string& path) {
  return platform_.Remove(Utf8FromAnsi(path));
}

bool RecordingFiles::RenameWithoutReplacing(const std::string& from, const std::string& to,
                                            std::string* message) {
  return platform_.RenameWithoutReplacing(Utf8FromAnsi(from), Utf8FromAnsi(to), message);
}
