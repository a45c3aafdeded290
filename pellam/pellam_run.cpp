// One repair or split job: read the tags, plan, write under temporary names, check, rename.
#include "pellam_run.h"

#include "flv/flv_checker.h"
#include "output_names.h"

namespace {

// Runs a repair or split job and turns its outcome into exit codes and report texts. Both jobs
// open the input, make an EditPlan, judge it, name the outputs and hand them to WriteOutputs,
// which writes temporaries, checks them and then renames. Each PendingOutput carries its part,
// summary and paths through these steps, and a non-empty temporaryPath marks a file that still has
// to be removed on failure. Inside the job, kRepaired doubles as "go on", so a helper returning
// anything else ends it. The outcome table must stay in the enum's order, since lookups index it
// directly.
struct OutcomeInfo {
  Outcome outcome;
  int exitCode;
  const char* english;
  const char* japanese;
};

constexpr OutcomeInfo kOutcomes[] = {
    {Outcome::kRepaired, kPellamDone, "repaired", "修復しました"},
    {Outcome::kSplit, kPellamDone, "split", "分割しました"},
    {Outcome::kNothingToRepair, kPellamNothingToRepair, "nothing to repair; the file is sound",
     "修復の必要はありません"},
    {Outcome::kCannotOpen, kPellamFailed, "cannot open the input", "ファイルを開けません"},
    {Outcome::kInUse, kPellamFailed, "the input is being written by another program",
     "ほかのプログラムが書き込み中です"},
    {Outcome::kNotFlv, kPellamNothingToSave, "not an FLV file; nothing to save",
     "FLVファイルではありません"},
    {Outcome::kNothingToSave, kPellamNothingToSave,
     "no whole audio or video frame; nothing to save", "残せる映像も音声もありません"},
    {Outcome::kReadFailed, kPellamFailed, "the input could not be read",
     "ファイルを読み込めません"},
    {Outcome::kInputChanged, kPellamFailed, "the input changed while it was read",
     "読み込み中にファイルが変わりました"},
    {Outcome::kNoOutputFolder, kPellamFailed, "the output folder does not exist",
     "出力先のフォルダがありません"},
    {Outcome::kNoFreeName, kPellamFailed, "no free output name", "出力ファイル名が空いていません"},
    {Outcome::kNoSpace, kPellamFailed, "not enough free space in the output folder",
     "出力先の空き容量が足りません"},
    {Outcome::kCannotCreate, kPellamFailed, "cannot create the output",
     "出力ファイルを作成できません"},
    {Outcome::kWriteFailed, kPellamFailed, "the output could not be written",
     "出力ファイルを書き込めません"},
    {Outcome::kOutputNotSound, kPellamFailed, "the output did not pass the check and was removed",
     "出力ファイルが検査を通らなかったため削除しました"},
    {Outcome::kCannotRename, kPellamFailed, "the finished output could not be given its name",
     "出力ファイルの名前を付けられません"},
    {Outcome::kCancelled, kPellamCancelled, "cancelled; no output kept", "中止しました"},
};

// Run at compile time only. If the kSplit row were dropped, index 1 would hold kNothingToRepair,
// whose value is 2, and the build would stop; a row missing at the end is caught by the length
// comparison instead.
constexpr bool OutcomesFollowTheEnum() {
  for (size_t i = 0; i < sizeof kOutcomes / sizeof kOutcomes[0]; i++) {
    if (static_cast<size_t>(kOutcomes[i].outcome) != i) return false;
  }
  return sizeof kOutcomes / sizeof kOutcomes[0] == static_cast<size_t>(Outcome::kCount);
}
static_assert(OutcomesFollowTheEnum(), "one row per outcome, in the enum's order");

// The counts after a job, between the numbers: "（N フレーム保存、M フレーム除外、B
// バイト読めず）".
struct CountTexts {
  const char* kept;
  const char* leftOut;
  const char* unreadable;
};
constexpr CountTexts kCountTexts = {"フレーム保存、", "フレーム除外、", "バイト読めず"};

// Room kept free beyond the outputs themselves, for the file system's own needs.
constexpr uint64_t kSpareBytes = 1 << 20;

// Plain indexing with no range check: kCount has no row and must not be passed.
const OutcomeInfo& InfoOf(Outcome outcome) { return kOutcomes[static_cast<size_t>(outcome)]; }

// Leaves outputs empty and the three counts at 0; a caller that has counts to report fills them in
// afterwards.
JobResult Ended(Outcome outcome, const std::string& detail) {
  JobResult result;
  result.outcome = outcome;
  result.detail = detail;
  return result;
}

// An input opened for reading, closed when the job ends.
struct Input {
  // Borrowed from the caller's Files, which must outlive this object because the destructor closes
  // through it.
  const FileAccess* access = nullptr;
  ByteSource source;
  // Set only after a successful open, so an early return after a failed open closes nothing. Pass
  // this struct by reference: a copy would close the same source a second time.
  bool open = false;
  ~Input() {
    if (open) access->close(access->context, &source);
  }
};

JobResult OpenInput(const std::string& path, const Files& files, Input& input) {
  input.access = &files.input;
  std::string message;
  // Code 0 means opened. A file in use is told apart from other failures so that the user learns
  // another program is still writing it.
  int code = files.input.open(files.input.context, path, &input.source, &message);
  if (code != 0)
    return Ended(code == kExitInUse ? Outcome::kInUse : Outcome::kCannotOpen,
                 path + ": " + message);
  input.open = true;
  return Ended(Outcome::kRepaired, "");
}

// Why a plan cannot go on, or kRepaired when it can.
JobResult Judge(const std::string& path, const EditPlan& plan) {
  // Other ways for the walk to end, such as a file cut short, do not stop the job as long as the
  // plan holds a part: those are the files repair is for.
  if (plan.end == TagWalkEnd::kNotFlv) return Ended(Outcome::kNotFlv, path);
  if (plan.end == TagWalkEnd::kReadFailed) return Ended(Outcome::kReadFailed, path);
  if (plan.parts.empty()) return Ended(Outcome::kNothingToSave, path);
  return Ended(Outcome::kRepaired, "");
}

// Repair would write the same frames at the same times: nothing left out, skipped or shifted.
bool RepairChangesNothing(const EditPlan& plan) {
  // A single unreadable byte is enough to make this false: a junk tail loses no frame, yet the
  // repaired copy differs from the input by leaving it out.
  return plan.end == TagWalkEnd::kComplete && plan.framesLeftOut == 0 &&
         plan.bytesUnreadable == 0 && plan.resumes.empty() && plan.shifts.empty();
}

// A file that needs no repair: the plan changes nothing and the checker calls it sound (a file
// whose metadata is wrong still gets a repaired copy with a fresh one).
bool NeedsNoRepair(const ByteSource& source, const EditPlan& plan) {
  // The plan is tested first, so the checker's extra pass over the input is spent only on files
  // that may turn out sound.
  return RepairChangesNothing(plan) && CheckFlv(source, CheckOptions()).exitCode == kExitSound;
}

bool InputUnchanged(const ByteSource& source) {
  uint64_t now = 0;
  // A size that cannot be asked for counts as unchanged, so a source without currentSize can still
  // be repaired.
  if (source.currentSize == nullptr || !source.currentSize(source.context, &now)) return true;
  return now == source.size;
}

// One output of the job on its way to the disk.
struct PendingOutput {
  // Points into the plan's parts, so the plan must outlive the outputs and its parts must not be
  // resized meanwhile.
  const PartPlan* part = nullptr;
  PartSummary summary;  // made once: its size is checked against the free space, then written
  // First the wanted path, then a free one from NameOutputs, and at last the name the rename
  // really gave.
  std::string finalPath;
  std::string temporaryPath;  // "" until created
};

void RemoveTemporaries(const Files& files, std::vector<PendingOutput>& outputs) {
  for (PendingOutput& output : outputs) {
    // Outputs not yet created and outputs already renamed both have an empty path here, so
    // finished files are never removed and a second call does nothing.
    if (!output.temporaryPath.empty())
      files.output.remove(files.output.context, output.temporaryPath);
    output.temporaryPath.clear();
  }
}

struct Progress {
  const JobControl* control;
  uint64_t before;  // bytes of the outputs already written
  uint64_t total;
};

// Turns the bytes of one output into bytes of the whole job. With outputs of 300 and 200 bytes, 50
// bytes into the second one it reports 350 of 500.
void ReportProgress(void* context, uint64_t written) {
  Progress* progress = static_cast<Progress*>(context);
  if (progress->control->progress != nullptr) {
    progress->control->progress(progress->control->context, progress->before + written,
                                progress->total);
  }
}

// Tries up to ten names, passing over those that exist, such as one left by an earlier run. A
// create that fails ends the search at once, with the system's reason in message.
bool CreateTemporary(const Files& files, PendingOutput& output, ByteSink* sink,
                     std::string* message) {
  for (int attempt = 0; attempt < 10; attempt++) {
    std::string path = TemporaryPath(output.finalPath, attempt);
    if (files.output.exists(files.output.context, path)) continue;
    if (!files.output.create(files.output.context, path, sink, message)) return false;
    // Recorded only once the file exists, so that cleanup never removes a file this job did not
    // make.
    output.temporaryPath = path;
    return true;
  }
  *message = "every temporary name is taken";
  return false;
}

// The checker's verdict on a written output: "" when it is sound, else why not.
std::string VerdictOn(const Files& files, const std::string& path) {
  ByteSource source;
  std::string message;
  if (files.input.open(files.input.context, path, &source, &message) != 0) return message;
  CheckResult result = CheckFlv(source, CheckOptions());
  // Closed before the verdict is looked at, so the file is no longer held open here when the
  // caller renames or removes it.
  files.input.close(files.input.context, &source);
  if (result.exitCode == kExitSound) return std::string();
  std::string why = VerdictText(result.exitCode);
  for (const Finding& finding : result.findings) {
    // Only the first finding of error severity is quoted; lesser ones do not explain why the
    // output was refused.
    if (SeverityOf(finding.kind) == Severity::kError) return why + ": " + finding.message;
  }
  return why;
}

// Leaves its temporary in place when it fails; the caller removes it together with those of the
// other outputs.
JobResult WriteOne(const ByteSource& source, const EditPlan& plan, PendingOutput& output,
                   const Files& files, Progress& progress) {
  ByteSink sink;
  std::string message;
  if (!CreateTemporary(files, output, &sink, &message)) {
    return Ended(Outcome::kCannotCreate, output.finalPath + ": " + message);
  }
  WriteControl write;
  write.cancel = progress.control->cancel;
  write.context = &progress;
  write.progress = ReportProgress;
  WriteStatus status = WritePart(source, plan, *output.part, output.summary, sink, write);
  // Closed whatever the status, because the sink must be released before the temporary is removed.
  // A failed close counts as a failed write, since the last data may not have reached the disk.
  bool closed = files.output.close(files.output.context, &sink);
  if (status == WriteStatus::kCancelled) return Ended(Outcome::kCancelled, "");
  // The input's path is not known here, so WriteOutputs fills in the detail.
  if (status == WriteStatus::kReadFailed) return Ended(Outcome::kReadFailed, "");
  if (status == WriteStatus::kWriteFailed || !closed)
    return Ended(Outcome::kWriteFailed, output.finalPath);
  // Advances by the planned size, the same figure that went into the total, so progress over all
  // outputs adds up to it.
  progress.before += output.summary.fileSize;
  return Ended(Outcome::kRepaired, "");
}

// Asks for a free name again, since the one planned before writing may have been taken during a
// long copy. Clearing temporaryPath on success takes the file out of reach of RemoveTemporaries.
bool GiveFinalName(const Files& files, PendingOutput& output, std::string* message) {
  auto exists = [&](const std::string& path) {
    return files.output.exists(files.output.context, path);
  };
  // Another program may take the name meanwhile: the rename never replaces, so try the next.
  for (int attempt = 0; attempt < 5; attempt++) {
    std::string path = UnusedPath(output.finalPath, exists);
    if (path.empty()) break;
    if (files.output.rename(files.output.context, output.temporaryPath, path, message)) {
      output.finalPath = path;
      output.temporaryPath.clear();
      return true;
    }
  }
  return false;
}

// Writes every output under a temporary name, checks each, and only then gives them their names.
JobResult WriteOutputs(const std::string& inputPath, const ByteSource& source, const EditPlan& plan,
                       std::vector<PendingOutput>& outputs, const Files& files,
                       const JobControl& control, Outcome success) {
  uint64_t total = 0;
  for (const PendingOutput& output : outputs) total += output.summary.fileSize;
  // Needs at least one output: Judge refuses a plan without parts, and repair makes exactly one.
  // One folder stands for all, as a split puts its parts in the same place.
  std::string folder = FolderOf(outputs.front().finalPath);
  uint64_t free = 0;
  // A bare file name has no folder, so the current one is asked. If the free space is unknown the
  // job goes on, and a full disk then shows up as a failed write. For 10,000,000 bytes of output,
  // 11,048,576 must be free.
  if (files.output.freeSpace(files.output.context, folder.empty() ? "." : folder, &free) &&
      free < total + kSpareBytes) {
    return Ended(Outcome::kNoSpace, folder + ": " + std::to_string(total) + " bytes needed, " +
                                        std::to_string(free) + " free");
  }
  Progress progress{&control, 0, total};
  for (PendingOutput& output : outputs) {
    JobResult written = WriteOne(source, plan, output, files, progress);
    if (written.outcome != Outcome::kRepaired) {
      // One failed output ends the whole job, so the temporaries already completed go too.
      RemoveTemporaries(files, outputs);
      if (written.outcome == Outcome::kReadFailed) written.detail = inputPath;
      return written;
    }
  }
  // Asked after the last read and before any rename: a recording that grew during the copy was
  // planned from an outdated size.
  if (!InputUnchanged(source)) {
    RemoveTemporaries(files, outputs);
    return Ended(Outcome::kInputChanged, inputPath);
  }
  // A separate loop from the renaming one, so that a bad third part is found before the first two
  // have their final names.
  for (PendingOutput& output : outputs) {
    std::string why = VerdictOn(files, output.temporaryPath);
    if (!why.empty()) {
      RemoveTemporaries(files, outputs);
      return Ended(Outcome::kOutputNotSound, output.finalPath + ": " + why);
    }
  }
  JobResult result = Ended(success, "");
  for (PendingOutput& output : outputs) {
    std::string message;
    if (!GiveFinalName(files, output, &message)) {
      // Outputs renamed before this one are kept and stay listed in the result; only those still
      // under temporary names are removed.
      RemoveTemporaries(files, outputs);
      result = Ended(Outcome::kCannotRename, output.finalPath + ": " + message);
      break;
    }
    result.outputs.push_back(output.finalPath);
  }
  result.framesKept = plan.framesKept;
  result.framesLeftOut = plan.framesLeftOut;
  result.bytesUnreadable = plan.bytesUnreadable;
  return result;
}

// Plans the final name of each output: never an existing file.
bool NameOutputs(const Files& files, std::vector<PendingOutput>& outputs) {
  auto exists = [&](const std::string& path) {
    return files.output.exists(files.output.context, path);
  };
  for (PendingOutput& output : outputs) {
    output.finalPath = UnusedPath(output.finalPath, exists);
    if (output.finalPath.empty()) return false;
  }
  return true;
}

}  // namespace

int ExitCodeOf(Outcome outcome) { return InfoOf(outcome).exitCode; }
const char* EnglishText(Outcome outcome) { return InfoOf(outcome).english; }
const char* JapaneseText(Outcome outcome) { return InfoOf(outcome).japanese; }

std::string EnglishReport(const JobResult& result) {
  std::string line = EnglishText(result.outcome);
  if (!result.detail.empty()) line += ": " + result.detail;
  line += "\n";
  for (const std::string& output : result.outputs) line += "  " + output + "\n";
  // Counts appear only when a file was kept. The frames kept that a sound input reports are
  // therefore not printed.
  if (!result.outputs.empty()) {
    line += "  " + std::to_string(result.framesKept) + " frames kept, " +
            std::to_string(result.framesLeftOut) + " left out, " +
            std::to_string(result.bytesUnreadable) + " bytes unreadable\n";
  }
  return line;
}

std::string JapaneseCounts(const JobResult& result) {
  if (result.outputs.empty()) return std::string();
  return std::string("（") + std::to_string(result.framesKept) + kCountTexts.kept +
         std::to_string(result.framesLeftOut) + kCountTexts.leftOut +
         std::to_string(result.bytesUnreadable) + kCountTexts.unreadable + "）";
}

JobResult RepairFile(const std::string& input, const std::string& output, const Files& files,
                     const JobControl& control) {
  // Declared before the plan and the outputs and closed on every return, so the source stays open
  // through planning, checking and copying.
  Input opened;
  JobResult failure = OpenInput(input, files, opened);
  if (failure.outcome != Outcome::kRepaired) return failure;
  EditPlan plan = PlanRepair(opened.source);
  failure = Judge(input, plan);
  if (failure.outcome != Outcome::kRepaired) return failure;
  if (NeedsNoRepair(opened.source, plan)) {
    JobResult sound = Ended(Outcome::kNothingToRepair, input);
    sound.framesKept = plan.framesKept;
    return sound;
  }
  // Comes after the soundness test, so a sound input is reported as such even when the output path
  // is a folder.
  if (files.output.isFolder(files.output.context, output))
    return Ended(Outcome::kCannotCreate, output + ": a folder");
  std::vector<PendingOutput> outputs(1);
  outputs[0].part = &plan.parts[0];
  outputs[0].summary = PlannedSummary(opened.source, plan, plan.parts[0]);
  outputs[0].finalPath = output;
  if (!NameOutputs(files, outputs)) return Ended(Outcome::kNoFreeName, output);
  return WriteOutputs(input, opened.source, plan, outputs, files, control, Outcome::kRepaired);
}

JobResult SplitFile(const std::string& input, SplitLimit limit, const std::string& folder,
                    const Files& files, const JobControl& control) {
  // Checked before the input is opened, so a wrong folder costs no reading of a large file.
  if (!files.output.isFolder(files.output.context, folder))
    return Ended(Outcome::kNoOutputFolder, folder);
  Input opened;
  JobResult failure = OpenInput(input, files, opened);
  if (failure.outcome != Outcome::kRepaired) return failure;
  EditPlan plan = PlanSplit(opened.source, limit);
  failure = Judge(input, plan);
  if (failure.outcome != Outcome::kRepaired) return failure;
  // Sized once from the finished plan; each output takes the part at its own index, which keeps
  // the files in playing order.
  std::vector<PendingOutput> outputs(plan.parts.size());
  for (size_t i = 0; i < outputs.size(); i++) {
    outputs[i].part = &plan.parts[i];
    outputs[i].summary = PlannedSummary(opened.source, plan, plan.parts[i]);
    // Parts count from 1, so index 0 becomes "_001". NameOutputs may still change the name when
    // that file exists, as in "in_002 (2).flv".
    outputs[i].finalPath = JoinPath(folder, PartName(input, static_cast<int>(i + 1)));
  }
  if (!NameOutputs(files, outputs)) return Ended(Outcome::kNoFreeName, folder);
  return WriteOutputs(input, opened.source, plan, outputs, files, control, Outcome::kSplit);
}
