// What the program does with its options, with file access handed in by the platform layer.
#pragma once

#include <string>

#include "byte_source.h"
#include "tarvic_args.h"

struct FileAccess {
  void* context = nullptr;
  // Opens path (UTF-8) for reading. Returns 0 with source ready, or the exit code of a file
  // that cannot be judged (-1, or -3 when another program is writing it) with a message.
  int (*open)(void* context, const std::string& path, ByteSource* source, std::string* message) = nullptr;
  void (*close)(void* context, ByteSource* source) = nullptr;
};

struct RunOutput {
  std::string out;
  std::string err;
};

// Checks every named file. The exit code: one file's own; for several, the highest positive code,
// else the lowest negative one, else 0 (CombineFileExitCodes); -2 for a usage error.
int RunTarvic(const TarvicOptions& options, const FileAccess& access, RunOutput* output);
