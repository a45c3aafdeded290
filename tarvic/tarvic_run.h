// What the program does with its options, on the file layer handed in.
#pragma once

#include <string>
#include <vector>

#include "file_layer/file_system.h"
#include "tarvic_args.h"

// How a file to check is opened: one being written is not judged (half a recording reads as a
// damaged one), and one a listing named is never read through a link put in its place since.
OpenRules CheckOpenRules(bool listed);
// The exit code of a file that could not be opened to check: -3 in use, else -1.
int UnopenedExitCode(const OpenError& error);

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
int RunTarvic(const TarvicOptions& options, FileSystem& files, RunOutput* output);
