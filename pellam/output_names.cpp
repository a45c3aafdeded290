// Output names: folder, stem and extension, numbering against collisions, temporary names.
#include "output_names.h"

#include <cstdio>

namespace {

// Takes paths apart as plain strings and builds output names from the pieces, without touching the
// disk itself. The cuts lose nothing: folder plus name gives the path again, and stem plus
// extension the name. Whether a name is taken is asked through the caller's function, so the
// answer holds only for that moment.
bool IsSeparator(char c) {
#ifdef _WIN32
  // The colon ends a drive, so "D:a.flv" splits into "D:" and "a.flv".
  return c == '/' || c == '\\' || c == ':';
#else
  return c == '/';
#endif
}

size_t NameStart(const std::string& path) {
  size_t i = path.size();
  while (i > 0 && !IsSeparator(path[i - 1])) i--;
  return i;
}

}  // namespace

std::string FolderOf(const std::string& path) { return path.substr(0, NameStart(path)); }

std::string NameOf(const std::string& path) { return path.substr(NameStart(path)); }

std::string StemOf(const std::string& name) {
  size_t dot = name.rfind('.');
  // In ".hidden" the dot is at 0, so the whole name is the stem and the extension is empty.
  if (dot == std::string::npos || dot == 0) return name;
  return name.substr(0, dot);
}

std::string ExtensionOf(const std::string& name) { return name.substr(StemOf(name).size()); }

std::string UnusedPath(const std::string& path,
                       const std::function<bool(const std::string&)>& exists) {
  if (!exists(path)) return path;
  std::string folder = FolderOf(path);
  std::string name = NameOf(path);
  std::string stem = StemOf(name);
  std::string extension = ExtensionOf(name);
  for (int number = 2; number <= 1000; number++) {
    std::string candidate = folder + stem + " (" + std::to_string(number) + ")" + extension;
    if (!exists(candidate)) return candidate;
  }
  return std::string();
}

std::string PartName(const std::string& inputPath, int index) {
  // An int takes at most 11 characters, so the underscore and the closing zero make 13 of 16.
  char number[16];
  std::snprintf(number, sizeof number, "_%03d", index);
  return StemOf(NameOf(inputPath)) + number + ".flv";
}

std::string TemporaryPath(const std::string& finalPath, int attempt) {
  std::string suffix = attempt == 0 ? ".pellam-tmp" : ".pellam-tmp" + std::to_string(attempt);
  return finalPath + suffix;
}

std::string TemporaryNameTooLongText(const std::string& temporaryPath) {
  return "the name is too long: with its temporary ending it would be " +
         std::to_string(NameOf(temporaryPath).size()) +
         " bytes, more than the file system takes for a name";
}
