// What the program does with its options, with file access handed in by the platform layer.
#pragma once

#include <string>
#include <vector>

#include "flv/byte_source.h"
#include "tarvic_args.h"

// What a folder listing says of one entry. Links of any kind, junctions and mount points are
// kOther: a walk never follows one.
enum class EntryKind { kFile, kFolder, kOther };

struct ListedEntry {
  std::string name;
  EntryKind kind = EntryKind::kOther;
};

struct FileAccess {
  void* context = nullptr;
  // Opens path (UTF-8) for reading. Returns 0 with source ready, or the exit code of a file
  // that cannot be judged (-1, or -3 when another program is writing it) with a message.
  int (*open)(void* context, const std::string& path, ByteSource* source,
              std::string* message) = nullptr;
  // The same for a file a folder listing named: a link put in its place since is not followed.
  // When null, open is used.
  int (*openListed)(void* context, const std::string& path, ByteSource* source,
                    std::string* message) = nullptr;
  void (*close)(void* context, ByteSource* source) = nullptr;
  // Whether path names a folder (a link to one counts: the user named it).
  bool (*isFolder)(void* context, const std::string& path) = nullptr;
  // The entries of folder, without . and .., in any order; false with message when it cannot be
  // read.
  bool (*listFolder)(void* context, const std::string& folder, std::vector<ListedEntry>* entries,
                     std::string* message) = nullptr;
  char separator = '/';
};

struct RunOutput {
  std::string out;
  std::string err;
  // When set, the report leaves through it file by file, in order, as soon as it is ready;
  // otherwise it gathers in out.
  void (*write)(void* context, const std::string& text) = nullptr;
  void* writeContext = nullptr;
};

// Checks every named file (and with -r every .flv file under a named folder), options.jobs at a
// time, reporting them in their order. The exit code: one file's own; for several, the highest
// positive code, else the lowest negative one, else 0 (CombineFileExitCodes); -2 for a usage error.
int RunTarvic(const TarvicOptions& options, const FileAccess& access, RunOutput* output);
