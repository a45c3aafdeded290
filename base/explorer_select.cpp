// The command line that makes Explorer open a file's folder with the file selected.
#include "base/explorer_select.h"

namespace {

// A drive path (C:\...) or a share (\\server\...): nothing relative, which Explorer would
// resolve against a folder of its own.
bool IsWholeWindowsPath(const std::string& path) {
  bool drive = path.size() >= 3 && path[1] == ':' && path[2] == '\\';
  bool share = path.size() >= 3 && path[0] == '\\' && path[1] == '\\';
  return drive || share;
}

// A quote would end the argument early and let the rest of the name be read as more options.
bool QuotableAsOneArgument(const std::string& text) {
  for (char c : text) {
    if (c == '"' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

}  // namespace

std::string ExplorerSelectParameters(const std::string& path) {
  if (!IsWholeWindowsPath(path) || !QuotableAsOneArgument(path)) return std::string();
  // Explorer splits its parameters at commas outside quotes: a name with a comma stays one.
  return "/select,\"" + path + "\"";
}

std::string ExplorerSelectCommandLine(const std::string& explorer, const std::string& path) {
  std::string parameters = ExplorerSelectParameters(path);
  if (parameters.empty() || explorer.empty() || !QuotableAsOneArgument(explorer))
    return std::string();
  return "\"" + explorer + "\" " + parameters;
}
