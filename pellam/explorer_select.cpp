// Explorer's /select, with the path quoted as one argument.
#include "explorer_select.h"

namespace {

// A drive path (C:\...) or a share (\\server\...): Explorer resolves nothing else the same way.
bool IsAbsoluteWindowsPath(const std::string& path) {
  bool drive = path.size() >= 3 && path[1] == ':' && path[2] == '\\';
  bool share = path.size() >= 3 && path[0] == '\\' && path[1] == '\\';
  return drive || share;
}

}  // namespace

std::string ExplorerSelectParameters(const std::string& path) {
  if (!IsAbsoluteWindowsPath(path)) return std::string();
  for (char c : path) {
    // A quote would end the argument early; a control character is in no file name.
    if (c == '"' || static_cast<unsigned char>(c) < 0x20) return std::string();
  }
  // Explorer splits its parameters at commas outside quotes: a path with a comma stays one.
  return "/select,\"" + path + "\"";
}
