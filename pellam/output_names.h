// Names of output files: never an existing name, parts numbered, a temporary name while writing.
#pragma once

#include <functional>
#include <string>

#include "base/file_names.h"  // JoinPath, with which the names are placed

// Paths are UTF-8; on Windows both '/' and '\' separate folders (UTF-8 never hides a '\' in a
// character, as Shift-JIS does).

// The folder part of path with its last separator, "" when there is none.
std::string FolderOf(const std::string& path);
// The last element of path.
std::string NameOf(const std::string& path);
// name without its last extension (".flv"); a leading dot is not an extension.
std::string StemOf(const std::string& name);
std::string ExtensionOf(const std::string& name);

// path itself when nothing has that name, else "stem (2).ext", "stem (3).ext" and so on.
// "" when even the thousandth try is taken.
std::string UnusedPath(const std::string& path,
                       const std::function<bool(const std::string&)>& exists);

// The name of part number index (from 1) of a split of input: "<stem>_001.flv".
std::string PartName(const std::string& inputPath, int index);

// Where an output is written before it is complete: beside it, a name no user file takes.
std::string TemporaryPath(const std::string& finalPath, int attempt);

// Why an output cannot be created when the file system finds its temporary name too long: the
// output's own name is too long, not every temporary name taken.
std::string TemporaryNameTooLongText(const std::string& temporaryPath);
