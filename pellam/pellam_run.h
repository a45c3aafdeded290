// Repair and split of one file, from input path to checked outputs, with the file system handed in.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "edit_plan.h"
#include "flv_writer.h"
#include "tarvic/tarvic_run.h"

// Writing outputs: the platform layer provides these. Paths are UTF-8.
struct OutputAccess {
  void* context = nullptr;
  bool (*exists)(void* context, const std::string& path) = nullptr;
  bool (*isFolder)(void* context, const std::string& path) = nullptr;
  // The bytes a new file in folder may take; false when unknown.
  bool (*freeSpace)(void* context, const std::string& folder, uint64_t* bytes) = nullptr;
  // Makes a new file (never opens an existing one); false with a message.
  bool (*create)(void* context, const std::string& path, ByteSink* sink,
                 std::string* message) = nullptr;
  // Flushes to the disk and closes; false when the data may not all be there.
  bool (*close)(void* context, ByteSink* sink) = nullptr;
  bool (*remove)(void* context, const std::string& path) = nullptr;
  // Renames without ever replacing an existing file; false with a message.
  bool (*rename)(void* context, const std::string& from, const std::string& to,
                 std::string* message) = nullptr;
};

// The exit codes of both programs.
enum PellamExit : int {
  kPellamDone = 0,
  kPellamNothingToSave = 1,  // not an FLV file, or no whole audio or video frame
  kPellamUsage = 2,
  kPellamFailed = 3,  // the input could not be read, or an output not written or not sound
  kPellamCancelled = 4,
  kPellamNothingToRepair = 5,  // the file is already sound: no output
};

// Why a job ended; each has an English and a Japanese text.
enum class Outcome {
  kRepaired,
  kSplit,
  kNothingToRepair,
  kCannotOpen,
  kInUse,
  kNotFlv,
  kNothingToSave,
  kReadFailed,
  kInputChanged,
  kNoOutputFolder,
  kNoFreeName,
  kNoSpace,
  kCannotCreate,
  kWriteFailed,
  kOutputNotSound,
  kCannotRename,
  kCancelled,
  kCount,
};

struct JobResult {
  Outcome outcome = Outcome::kCancelled;
  std::string detail;                // English: the path, the reason from the system or the checker
  std::vector<std::string> outputs;  // the files kept, in order
  uint64_t framesKept = 0;
  uint64_t framesLeftOut = 0;    // every frame of the input the outputs do not hold
  uint64_t bytesUnreadable = 0;  // bytes of the input that were in no tag at all
};

int ExitCodeOf(Outcome outcome);
// Done, or a sound file left as it is: no error, the report goes to standard output.
inline bool ToStandardOutput(int exitCode) {
  return exitCode == kPellamDone || exitCode == kPellamNothingToRepair;
}
const char* EnglishText(Outcome outcome);
const char* JapaneseText(Outcome outcome);  // Shift-JIS bytes

// The line the command-line programs print.
std::string EnglishReport(const JobResult& result);
// What the window adds after the outputs: the counts, in Japanese (Shift-JIS bytes); "" when
// nothing was written.
std::string JapaneseCounts(const JobResult& result);

struct JobControl {
  const std::atomic<bool>* cancel = nullptr;
  void* context = nullptr;
  // bytes written so far of all the job's outputs, and their total
  void (*progress)(void* context, uint64_t done, uint64_t total) = nullptr;
};

struct Files {
  FileAccess input;
  OutputAccess output;
};

// Repairs input into output (or "output (2)" and so on when that name is taken). A file that
// repair would not change and that the checker calls sound gets no output: kNothingToRepair.
JobResult RepairFile(const std::string& input, const std::string& output, const Files& files,
                     const JobControl& control);

// Splits input into "<stem>_001.flv", ... in folder.
JobResult SplitFile(const std::string& input, SplitLimit limit, const std::string& folder,
                    const Files& files, const JobControl& control);
