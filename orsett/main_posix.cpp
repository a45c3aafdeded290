// The Linux program: lists duplicate files and incomplete copies under the folders named.
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <unordered_set>

#include "base/command_options.h"
#include "duplicate_finder.h"
#include "file_layer/posix_file_system.h"
#include "listing_posix.h"
#include "media_groups.h"
#include "orsett_args.h"
#include "orsett_report.h"

namespace {

using Clock = std::chrono::steady_clock;

// The progress line on a terminal's standard error (ProgressDue says when).
struct TerminalProgress {
  bool terminal = false;
  Clock::time_point start = Clock::now();
  // Holds a real time only once shownLength is above zero; until then OnFinderProgress passes -1
  // in place of the time since the last line.
  Clock::time_point lastShown;
  // Bytes of text now standing on the terminal. Zero means no line has been shown yet, so this
  // doubles as the flag for that.
  size_t shownLength = 0;
};

int64_t MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// Main hands this to both searches as the control's report, with one TerminalProgress as the
// context, so the line carries on from the exact search into the media search.
void OnFinderProgress(void* context, const FinderCounts& counts) {
  TerminalProgress& progress = *static_cast<TerminalProgress*>(context);
  Clock::time_point now = Clock::now();
  bool shown = progress.shownLength > 0;
  if (!ProgressDue(progress.terminal, MillisecondsBetween(progress.start, now),
                   shown ? MillisecondsBetween(progress.lastShown, now) : -1))
    return;
  progress.lastShown = now;
  std::string line = ProgressLine(counts);
  // The carriage return moves back without erasing, so a shorter line needs spaces over the old
  // tail: 33 bytes after 40 get 7 spaces. The test before the subtraction keeps the unsigned
  // difference from wrapping when the new line is longer.
  std::string padding(progress.shownLength > line.size() ? progress.shownLength - line.size() : 0,
                      ' ');
  std::fprintf(stderr, "\r%s%s", line.c_str(), padding.c_str());
  // The padding is left out, since the cells under it are blank already and need no covering next
  // time.
  progress.shownLength = line.size();
}

void ClearProgress(const TerminalProgress& progress) {
  if (progress.shownLength > 0)
    std::fprintf(stderr, "\r%s\r", std::string(progress.shownLength, ' ').c_str());
}

// Why a folder named on the command line cannot be walked, in plain words; "" when it can.
std::string FolderProblem(const std::string& folder) {
  struct stat info;
  // stat follows symbolic links, so a link that leads to a folder passes as one.
  if (stat(folder.c_str(), &info) != 0) {
    if (errno == ENOENT) return "no such folder";
    return std::strerror(errno);
  }
  return S_ISDIR(info.st_mode) ? "" : "not a folder";
}

// The sizes the report shows: of its own paths only, not of every file listed. media is null
// without --media.
FileSizes SizesOfReported(const FileListing& files, const DuplicateReport& report,
                          const MediaFindings* media) {
  // The views point into the strings of report and media, so neither may change while this set is
  // in use.
  std::unordered_set<std::string_view> reported;
  // Files of an exact group share one size, so the first path stands for the group.
  for (const std::vector<std::string>& group : report.groups) reported.insert(group.front());
  for (const IncompleteCopy& copy : report.incompletes) {
    reported.insert(copy.path);
    reported.insert(copy.completePath);
  }
  if (media != nullptr) {
    for (const MediaGroup& group : media->groups) {
      for (const MediaMember& member : group.members) reported.insert(member.path);
    }
    for (const IncompleteCopy& copy : media->incompletes) {
      reported.insert(copy.path);
      reported.insert(copy.completePath);
    }
  }
  FileSizes sizes;
  std::string path;
  // Ends early once there are as many sizes as reported paths. With nothing reported the body
  // never runs.
  for (size_t i = 0; i < files.files.size() && sizes.size() < reported.size(); i++) {
    SetToListedPath(files, i, path);
    if (reported.count(path) != 0) sizes.emplace(path, files.files[i].size);
  }
  return sizes;
}

// media is null without --media.
std::string FormatOutput(const OrsettOptions& options, const DuplicateReport& report,
                         const FileSizes& sizes, const MediaFindings* media) {
  ReportSummary summary = SummarizeReport(report, sizes, media);
  // JSON comes before the summary and the summary before sizes. JSON can carry sizes and summary
  // together, while text with both options shows the summary alone.
  if (options.json) {
    return orsett::FormatJsonReport(report, options.stats, options.sizes ? &sizes : nullptr,
                                    options.summary ? &summary : nullptr, media);
  }
  if (options.summary) return FormatSummary(summary);
  if (options.sizes) return FormatSizedTextReport(report, TextPaths::Posix, sizes, media);
  return orsett::FormatTextReport(report, TextPaths::Posix, media);
}

// The media search after the exact one, through the same reading; false when it could not finish.
bool SearchMedia(const FileListing& files, DuplicateReport& report, FileSystem& access,
                 const FinderControl& control, MediaFindings& media) {
  media = FindMediaGroups(files, report, access, control);
  // On failure the report is left untouched, and main takes the reason from media.failure.
  if (!media.failure.empty()) return false;
  // The media search starts from the exact search's counts, so its totals replace them; adding
  // would count the exact search twice.
  report.counts = media.counts;
  report.unreadable.insert(report.unreadable.end(), media.unreadable.begin(),
                           media.unreadable.end());
  // The media search passes over files already listed here as unreadable, so the merged list gains
  // no path it had before and only needs sorting.
  std::sort(report.unreadable.begin(), report.unreadable.end(),
            [](const UnreadableFile& a, const UnreadableFile& b) { return a.path < b.path; });
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  OrsettOptions options = ParseOrsettArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!options.error.empty()) {
    std::fputs(UsageErrorText("orsett", options.error).c_str(), stderr);
    return kOrsettUsage;
  }
  if (options.help) {
    std::fputs(OrsettUsageText().c_str(), stdout);
    return kOrsettDone;
  }
  if (options.version) {
    std::fputs(OrsettVersionText().c_str(), stdout);
    return kOrsettDone;
  }
  // Every folder is checked before the first is listed, so a mistyped last name ends the run
  // before a long walk of the others.
  for (const std::string& folder : options.folders) {
    std::string problem = FolderProblem(folder);
    if (!problem.empty()) {
      std::fprintf(stderr, "orsett: %s: %s\n", folder.c_str(), problem.c_str());
      return kOrsettUsage;
    }
  }
  FileListing files;
  std::vector<UnreadableFile> unreadableFolders;
  for (const std::string& folder : options.folders) {
    // The folder passed the check above but may have been removed or replaced since, hence the
    // same exit status.
    if (!ListPosixFolder(folder, options.recursive, files, unreadableFolders)) {
      std::fprintf(stderr, "orsett: %s: not a folder\n", folder.c_str());
      return kOrsettUsage;
    }
  }
  TerminalProgress progress;
  progress.terminal = isatty(STDERR_FILENO) == 1;
  FinderControl control;
  control.context = &progress;
  control.report = OnFinderProgress;
  // One scan's reading, opening each file from its folder's descriptor: files come in path order.
  PosixFileSystem access(true);
  DuplicateReport report = FindDuplicates(files, access, control);
  MediaFindings media;
  // The media search needs the exact groups, so it runs only after an exact search without
  // failure, and only when asked for.
  bool finished = report.failure.empty() &&
                  (!options.media || SearchMedia(files, report, access, control, media));
  // Comes before the failure message and the report alike, or either could be printed onto the
  // remains of the progress line.
  ClearProgress(progress);
  if (!finished) {
    std::fprintf(stderr, "orsett: the scan could not finish: %s\n",
                 (report.failure.empty() ? media.failure : report.failure).c_str());
    return kOrsettScanFailed;
  }
  // Added only now and at the front, so the folders stand ahead of the files. Before SearchMedia
  // they would be mixed in by its sort.
  report.unreadable.insert(report.unreadable.begin(), unreadableFolders.begin(),
                           unreadableFolders.end());
  const MediaFindings* found = options.media ? &media : nullptr;
  std::fputs(FormatOutput(options, report, SizesOfReported(files, report, found), found).c_str(),
             stdout);
  // FormatJsonReport receives the whole report, so these lines go with the text forms only. They
  // use standard error, which leaves standard output to the report.
  if (!options.json) std::fputs(FormatUnreadableLines(report, TextPaths::Posix).c_str(), stderr);
  if (options.stats) std::fputs(FormatCounts(report.counts).c_str(), stderr);
  // Unreadable entries do not hold back the report; the exit status alone tells a script that it
  // may be partial.
  return report.unreadable.empty() ? kOrsettDone : kOrsettSomeUnreadable;
}
