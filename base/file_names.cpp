// Joining paths and the .flv test, as text.
#include "base/file_names.h"

namespace {

// Joins a folder and a name with at most one separator between them, and tests a name's ending
// without regard to ASCII case. Both JoinPath overloads run through the same templates, so narrow
// and wide paths follow one set of rules.
template <typename Text, typename Char>
bool NeedsSeparator(const Text& folder, Char separator) {
  if (folder.empty()) return false;
  Char last = folder.back();
  if (last == Char('/') || last == separator) return false;
  // Adding a backslash to "D:" would turn the drive's current folder into its root: "D:" and
  // "a.flv" give "D:a.flv".
  return !(separator == Char('\\') && last == Char(':'));
}

template <typename Text, typename Char>
Text Joined(const Text& folder, const Text& name, Char separator) {
  if (!NeedsSeparator(folder, separator)) return folder + name;
  Text path = folder;
  path += separator;
  return path + name;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string JoinPath(const std::string& folder, const std::string& name, char separator) {
  return Joined(folder, name, separator);
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name, wchar_t separator) {
  return Joined(folder, name, separator);
}

bool HasFlvExtension(const std::string& name) {
  static const char kExtension[] = ".flv";
  // Leaves out the literal's terminator, giving 4.
  const size_t size = sizeof kExtension - 1;
  // Keeps the index below from wrapping around on names shorter than the extension.
  if (name.size() < size) return false;
  for (size_t i = 0; i < size; i++) {
    if (LowerAscii(name[name.size() - size + i]) != kExtension[i]) return false;
  }
  return true;
}
