// Runs the checks the options ask for, several files at once, and gathers the report in order.
#include "tarvic_run.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "flv/flv_checker.h"
#include "report.h"
#include "tarvic_walk.h"

namespace {

// How many finished reports may wait for an earlier, slower file: bounds memory on big runs.
constexpr size_t kReportsAheadPerJob = 16;

// Makes the report for one target and turns each failure into a result, so a bad file never stops
// the run. In a parallel run several workers are in here at once, each with its own reader, so the
// access functions must bear concurrent calls. close is reached only after an open that returned
// 0.
FileReport CheckOneFile(const CheckTarget& target, const TarvicOptions& options,
                        const FileAccess& access, BufferedReader* reader) {
  FileReport report;
  report.path = target.path;
  if (!target.unreadable.empty()) {
    report.result = ResultWithoutReading(FindingKind::kOpenFailed, target.unreadable);
    return report;
  }
  ByteSource source;
  std::string message;
  // A target found by listing a folder takes the stricter open, which does not follow a link put
  // there since; one the user named may be a link.
  auto open = target.listed && access.openListed != nullptr ? access.openListed : access.open;
  int openCode = open(access.context, target.path, &source, &message);
  if (openCode != 0) {
    FindingKind kind = openCode == kExitInUse ? FindingKind::kInUse : FindingKind::kOpenFailed;
    report.result = ResultWithoutReading(kind, message);
    return report;
  }
  CheckOptions checkOptions;
  checkOptions.durationMarginSeconds = options.marginSeconds;
  report.result = CheckFlv(source, checkOptions, reader);
  access.close(access.context, &source);
  return report;
}

// What the run has reported so far, and where the report goes.
struct RunTally {
  // Starts as sound and is combined with each file's code, so a run with no targets ends as sound.
  int exitCode = kExitSound;
  uint64_t files = 0;
  uint64_t perVerdict[kVerdictCount] = {};
  // A steady clock keeps the elapsed time right if the system time is changed during the run.
  std::chrono::steady_clock::time_point start;
};

// Called only from the thread that called RunTarvic, so neither the write function nor out needs a
// lock.
void Emit(RunOutput* output, const std::string& text) {
  if (text.empty()) return;
  if (output->write != nullptr) {
    output->write(output->writeContext, text);
  } else {
    output->out += text;
  }
}

ReportLanguage LanguageOf(const TarvicOptions& options) {
  return options.japaneseVerdicts ? ReportLanguage::kJapanese : ReportLanguage::kEnglish;
}

void ReportFile(const FileReport& report, const TarvicOptions& options, RunTally* tally,
                RunOutput* output) {
  // Counting comes before the filter below, so files that -n or -q leaves unprinted still reach
  // the exit code and the summary.
  int code = report.result.exitCode;
  tally->exitCode = CombineFileExitCodes(tally->exitCode, code);
  tally->files++;
  tally->perVerdict[VerdictIndex(code)]++;
  if (options.quiet || (options.errorsOnly && code == kExitSound)) return;
  Emit(output, options.json ? tarvic::FormatJsonLine(report)
                            : tarvic::FormatTextReport(report, LanguageOf(options)));
}

void ReportSummary(const TarvicOptions& options, const RunTally& tally, RunOutput* output) {
  if (options.quiet || !options.summary) return;
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - tally.start).count();
  RunCounts counts;
  counts.files = tally.files;
  for (size_t i = 0; i < kVerdictCount; i++) counts.perVerdict[i] = tally.perVerdict[i];
  counts.exitCode = tally.exitCode;
  counts.seconds = seconds;
  Emit(output, options.json ? tarvic::FormatJsonSummary(counts)
                            : tarvic::FormatTextSummary(counts, LanguageOf(options)));
}

// The checks shared by the workers: each takes the next file, and the reporting thread takes
// the finished reports in their order.
struct SharedRun {
  const std::vector<CheckTarget>* targets = nullptr;
  const TarvicOptions* options = nullptr;
  const FileAccess* access = nullptr;
  // Sized for all targets before the first worker starts and not resized while they run; slot i
  // belongs to target i.
  std::vector<FileReport> reports;
  std::vector<char> ready;
  size_t next = 0;      // the next file a worker takes
  size_t reported = 0;  // files handed to the report so far
  // With 4 jobs this is 64: while file 0 is unfinished, files 0 to 63 may start, and file 64 waits
  // until reported becomes 1.
  size_t ahead = 0;     // how far past reported a worker may start
  // Guards next, reported, reports and ready. The pointers and ahead are set before the threads
  // start and are read without it.
  std::mutex mutex;
  // Workers wait on it for room and the reporting thread waits on it for its next file. Since both
  // kinds of waiter share it, signals use notify_all; notify_one could wake the wrong one.
  std::condition_variable changed;
};

void CheckWorker(SharedRun* run) {
  const size_t count = run->targets->size();
  BufferedReader reader;  // one buffer per worker, for all its files
  for (;;) {
    size_t index;
    {
      std::unique_lock<std::mutex> lock(run->mutex);
      run->changed.wait(lock, [run, count] {
        return run->next >= count || run->next < run->reported + run->ahead;
      });
      // The wait also ends when the files have run out, so this is tested before an index is
      // taken.
      if (run->next >= count) return;
      index = run->next++;
    }
    // Runs outside the lock; holding it here would make the workers check one file at a time.
    FileReport report = CheckOneFile((*run->targets)[index], *run->options, *run->access, &reader);
    {
      std::lock_guard<std::mutex> lock(run->mutex);
      run->reports[index] = std::move(report);
      run->ready[index] = 1;
    }
    run->changed.notify_all();
  }
}

void CheckInParallel(const std::vector<CheckTarget>& targets, size_t jobs,
                     const TarvicOptions& options, const FileAccess& access, RunTally* tally,
                     RunOutput* output) {
  SharedRun run;
  run.targets = &targets;
  run.options = &options;
  run.access = &access;
  run.reports.resize(targets.size());
  run.ready.assign(targets.size(), 0);
  // Must be above zero, or no worker could take the first file and the reporting thread would wait
  // forever.
  run.ahead = jobs * kReportsAheadPerJob;
  std::vector<std::thread> workers;
  for (size_t i = 0; i < jobs; i++) workers.emplace_back(CheckWorker, &run);
  for (size_t i = 0; i < targets.size(); i++) {
    FileReport report;
    {
      std::unique_lock<std::mutex> lock(run.mutex);
      // File i is within the window by now, because reported equals i here, so some worker can
      // take it.
      run.changed.wait(lock, [&run, i] { return run.ready[i] != 0; });
      report = std::move(run.reports[i]);
      // Drops whatever the moved-from report still holds, so finished slots do not pile up memory.
      run.reports[i] = FileReport();
      run.reported = i + 1;
    }
    run.changed.notify_all();
    // Printed without the lock, so slow output does not keep workers from storing their results.
    ReportFile(report, options, tally, output);
  }
  // The workers hold a pointer to run, a local of this function, so they must end before it
  // returns.
  for (std::thread& worker : workers) worker.join();
}

// hardware_concurrency may return 0, which becomes 1. The result is capped at the file count: 8
// jobs for 3 files gives 3, and no files gives 0, which RunTarvic handles in its single-threaded
// branch.
size_t JobsFor(const TarvicOptions& options, size_t files) {
  size_t jobs =
      options.jobs > 0 ? static_cast<size_t>(options.jobs) : std::thread::hardware_concurrency();
  if (jobs < 1) jobs = 1;
  return jobs < files ? jobs : files;
}

}  // namespace

// A usage error wins over --help, and --help over --version. These texts go straight to err and
// out, even when a write function is set; only the report goes through it.
int RunTarvic(const TarvicOptions& options, const FileAccess& access, RunOutput* output) {
  if (!options.error.empty()) {
    output->err += "tarvic: " + options.error + "\nTry 'tarvic --help'.\n";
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
  RunTally tally;
  // Taken before the targets are collected, so the summary's seconds include the folder walk.
  tally.start = std::chrono::steady_clock::now();
  std::vector<CheckTarget> targets = CollectTargets(options.files, options.recursive, access);
  size_t jobs = JobsFor(options, targets.size());
  if (jobs <= 1) {
    BufferedReader reader;
    for (const CheckTarget& target : targets) {
      ReportFile(CheckOneFile(target, options, access, &reader), options, &tally, output);
    }
  } else {
    CheckInParallel(targets, jobs, options, access, &tally, output);
  }
  ReportSummary(options, tally, output);
  return tally.exitCode;
}
