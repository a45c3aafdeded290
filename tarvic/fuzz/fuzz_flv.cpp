// libFuzzer entry: the whole check, the script tag reader and the command-line reader on hostile bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "amf0.h"
#include "flv_checker.h"
#include "report.h"
#include "tarvic_args.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemorySource memory{data, size};
  ByteSource source = MakeMemorySource(memory);
  CheckOptions options;
  options.durationMarginSeconds = size > 0 ? data[size - 1] % 4 : 2;
  CheckResult result = CheckFlv(source, options);
  FileReport report{"fuzz.flv", result};
  FormatJsonReport({report}, result.exitCode);

  MetaData meta;
  ParseScriptTag(data, size, &meta);

  if (size < 512) {
    std::string line(reinterpret_cast<const char*>(data), size);
    ParseTarvicArguments(SplitWindowsArguments(line, ProgramNameLength(line, "")), line);
  }
  return 0;
}
