// Runs the checks the options ask for and gathers the report.
#include "tarvic_run.h"

#include <vector>

#include "flv_checker.h"
#include "report.h"

static FileReport CheckOneFile(const std::string& path, const TarvicOptions& options, const FileAccess& access) {
  FileReport report;
  report.path = path;
  ByteSource source;
  std::string message;
  int openCode = access.open(access.context, path, &source, &message);
  if (openCode != 0) {
    FindingKind kind = openCode == kExitInUse ? FindingKind::kInUse : FindingKind::kOpenFailed;
    report.result = ResultWithoutReading(kind, message);
    return report;
  }
  CheckOptions checkOptions;
  checkOptions.durationMarginSeconds = options.marginSeconds;
  report.result = CheckFlv(source, checkOptions);
  access.close(access.context, &source);
  return report;
}

int RunTarvic(const TarvicOptions& options, const FileAccess& access, RunOutput* output) {
  if (!options.error.empty()) {
    output->err += "tarvic: " + options.error + "\n" + TarvicUsageText();
    return kExitUsage;
  }
  if (options.help) {
    output->out += TarvicUsageText();
    return 0;
  }
  if (options.version) {
    output->out += TarvicVersionText();
    return 0;
  }
  std::vector<FileReport> reports;
  int exitCode = 0;
  for (size_t i = 0; i < options.files.size(); i++) {
    FileReport report = CheckOneFile(options.files[i], options, access);
    exitCode = i == 0 ? report.result.exitCode : CombineFileExitCodes(exitCode, report.result.exitCode);
    if (options.quiet) continue;
    if (options.json) {
      reports.push_back(report);
    } else {
      output->out += FormatTextReport(report);
    }
  }
  if (!options.quiet && options.json) output->out += FormatJsonReport(reports, exitCode);
  return exitCode;
}
