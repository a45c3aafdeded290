// The report both programs print: the groups, then the incomplete copies; text or JSON.
#pragma once

#include <string>
#include <unordered_map>

#include "duplicate_finder.h"
#include "media_groups.h"

// How the text form writes a path: one line each, so a name's control characters are escaped.
// On Linux a backslash is a name's own and is doubled; on Windows it is the separator and stays
// (a name there holds no control character: the walk passes over such names).
enum class TextPaths { Posix, Windows };

// path with "\t", "\n", "\r" for a tab, a line feed and a carriage return, "\xHH" for every
// other byte below 0x20 and for 0x7F, and, for Posix, "\\" for a backslash.
std::string EscapeTextPath(const std::string& path, TextPaths paths);

// The duplicate finder's report forms; tarvic:: has forms of the same names for the checker's.
namespace orsett {

// Each group's paths one per line, a blank line between groups; then, when there are any,
// a blank line, "# incomplete copies" and one "COPY<TAB>COMPLETE" line per copy. Every path
// escaped as EscapeTextPath does. With media (--media), the media groups follow the exact ones
// after a blank line and "# same recording, other metadata", a blank line between groups, a
// member that carries a keyframe index as "PATH<TAB>keyframe index"; their incomplete copies
// join the others in path order.
std::string FormatTextReport(const DuplicateReport& report, TextPaths paths,
                             const MediaFindings* media = nullptr);

}  // namespace orsett

// Each listed file's size by its path, for the forms that show sizes.
using FileSizes = std::unordered_map<std::string, uint64_t>;
FileSizes SizesOfListed(const std::vector<ListedFile>& files);

// The text form with sizes (-S): each group after a line "N bytes each:", each incomplete copy's
// line with "<TAB>COPY_SIZE<TAB>COMPLETE_SIZE" at its end; a media group's member lines have
// "<TAB>SIZE" after the path.
std::string FormatSizedTextReport(const DuplicateReport& report, TextPaths paths,
                                  const FileSizes& sizes, const MediaFindings* media = nullptr);

// What moving every file but one of each group and every incomplete copy would free.
struct ReportSummary {
  uint64_t groups = 0;
  uint64_t filesInGroups = 0;
  uint64_t incompletes = 0;
  uint64_t bytesToGain = 0;
  bool media = false;  // the media groups were looked for
  uint64_t mediaGroups = 0;
  uint64_t filesInMediaGroups = 0;
};
// A media group gains every file but the one SeekableMember keeps; its incomplete copies count
// as the others do.
ReportSummary SummarizeReport(const DuplicateReport& report, const FileSizes& sizes,
                              const MediaFindings* media = nullptr);
// "groups N", "files N", ("media groups N", "files in media groups N",) "incomplete copies N",
// "bytes to gain N (SIZE)", one a line (-m).
std::string FormatSummary(const ReportSummary& summary);

// The same as one JSON object; withCounts adds the files seen, files opened and bytes read.
// With sizes, "group_sizes" (one per group) and each incomplete copy's "size" and
// "complete_size"; with summary, "summary" holding groups, files, incomplete and bytes_to_gain.
// With media each group is an object: "kind" ("exact" or "media"), "paths", for a media group
// "keyframe_index" (the paths that carry one), and with sizes "size" (exact) or "sizes" (media,
// one a path) in place of "group_sizes"; each incomplete copy has a "kind" too, and the summary
// "media_groups" and "media_files".
namespace orsett {
std::string FormatJsonReport(const DuplicateReport& report, bool withCounts,
                             const FileSizes* sizes = nullptr,
                             const ReportSummary* summary = nullptr,
                             const MediaFindings* media = nullptr);
}  // namespace orsett

// The progress line for a terminal: "orsett: N files, SIZE read".
std::string ProgressLine(const FinderCounts& counts);
// Whether to show it now: only on a terminal, once the run has lasted a second, and at most
// five times a second (sinceShownMs: -1 before the first time).
bool ProgressDue(bool terminal, int64_t elapsedMs, int64_t sinceShownMs);

// One "orsett: PATH: REASON" line per file that could not be read, for standard error, the path
// escaped as in the text form.
std::string FormatUnreadableLines(const DuplicateReport& report, TextPaths paths);

// "files seen N", "files opened N", "bytes read N", one a line.
std::string FormatCounts(const FinderCounts& counts);
