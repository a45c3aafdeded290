// The Linux program's command line, its help and its manual page, made from one table of rows.
#include "orsett_args.h"

#include "base/command_options.h"
#include "base/manual_page.h"
#include "norvane_version.h"

namespace {

// Turns the argument list into an OrsettOptions and writes the help, the version line and the
// manual page. One table of options serves the parser and both texts: ReadCommandLine matches
// arguments against it, the id of each option found is cast back to an OptionFlag, and FlagOf
// finds the bool to set, while the help and the page print the same rows' names and meanings. The
// exit statuses are likewise one table printed twice. Nothing is printed here: each function
// returns its result, and a usage error travels in the error field.
enum class OptionFlag { Recursive, Sizes, Summary, Media, Json, Stats, Help, Version };

// The meaning is plain text without line breaks or roff marks: HelpRow wraps it at its spaces, and
// the manual page passes it through RoffText.
struct OptionRow {
  CommandOption option;  // its id is the OptionFlag
  const char* meaning;
};

// An enum class does not turn into int by itself; constexpr lets the table below be built at
// compile time.
constexpr int Id(OptionFlag flag) { return static_cast<int>(flag); }

// The order here is the order in the help and on the page. An empty short name marks an option
// with a long name only. A new option needs an enumerator, a row, a case in FlagOf and, to show in
// the usage line, a change to kSynopsis.
constexpr OptionRow kOptionRows[] = {
    {{"-r", "--recurse", false, Id(OptionFlag::Recursive)}, "include subfolders"},
    {{"-S", "--size", false, Id(OptionFlag::Sizes)},
     "each group after a line \"N bytes each:\"; each incomplete copy's line ends in its size "
     "and the complete file's"},
    {{"-m", "--summary", false, Id(OptionFlag::Summary)},
     "instead of the lists: groups, files in them, incomplete copies and the bytes to gain "
     "(every file of a group but one, and every incomplete copy)"},
    {{"", "--media", false, Id(OptionFlag::Media)},
     "also FLV files (named *.flv) that hold the same recording with other metadata: the same "
     "audio and video tags whatever their onMetaData, cue points, header flags and "
     "PreviousTagSizes, each file sound by the checker; and a sound FLV whose media tags are "
     "the first ones of another's as an incomplete copy"},
    {{"", "--json", false, Id(OptionFlag::Json)}, "one JSON document instead of text"},
    {{"", "--stats", false, Id(OptionFlag::Stats)},
     "print files seen, files opened and bytes read to standard error"},
    {{"-h", "--help", false, Id(OptionFlag::Help)}, "this text"},
    {{"", "--version", false, Id(OptionFlag::Version)}, "the version"},
};

struct ExitRow {
  int code;
  const char* meaning;
};

// The codes come from OrsettExit, so a changed number shows in both texts by itself, but a new
// status appears in neither until it has a row here.
constexpr ExitRow kExitRows[] = {
    {kOrsettDone, "every file was read (duplicates found or not)"},
    {kOrsettSomeUnreadable,
     "some files or folders could not be read; they are named on standard error and left out"},
    {kOrsettUsage, "a usage error, or a FOLDER that does not exist or is no folder"},
    {kOrsettScanFailed,
     "the scan could not finish (memory ran out or another fault); nothing is on standard output"},
};

// Written by hand, not made from kOptionRows.
const char kSynopsis[] = "orsett [-r] [-S] [-m] [--media] [--json] [--stats] FOLDER...";
// The line breaks count: the help indents each of these lines by two spaces, and the page takes
// them through RoffLines.
const char kPurpose[] =
    "Lists exact duplicate files (groups of paths, a blank line between groups) and\n"
    "incomplete copies (a file whose bytes are the beginning of a larger one).\n";
const char kProgressRule[] =
    "A run that lasts more than a second shows a progress line (files, bytes read) on\n"
    "standard error when that is a terminal; otherwise nothing is said until the end.\n";
// The report's forms, for the manual page.
const char kReportForms[] =
    "Each group's paths, sorted, one a line, a blank line between groups; then, when there\n"
    "are any, a blank line, the line \"# incomplete copies\" and one COPY<TAB>COMPLETE line per\n"
    "copy. A tab, a line feed and a carriage return in a name are written \\t, \\n and \\r,\n"
    "other control bytes as \\xHH and a backslash as \\\\, so that each path is one line.\n"
    "With -S a line \"N bytes each:\" precedes each group and each copy's line ends in\n"
    "<TAB>COPY_SIZE<TAB>COMPLETE_SIZE. With -m the lists give way to the lines \"groups N\",\n"
    "\"files N\", \"incomplete copies N\" and \"bytes to gain N (SIZE)\".\n"
    "--json gives one object: \"groups\" (arrays of paths), \"incomplete\" (objects with\n"
    "\"path\" and \"complete\"), \"unreadable\" (objects with \"path\" and \"reason\"); -S\n"
    "adds \"group_sizes\" and each copy's \"size\" and \"complete_size\", -m adds \"summary\"\n"
    "(groups, files, incomplete, bytes_to_gain), --stats files_seen, files_opened and\n"
    "bytes_read. Files that cannot be read are named on standard error (\"orsett: PATH: REASON\")\n"
    "and left out.\n"
    "With --media the media groups follow the exact ones after a blank line and the line\n"
    "\"# same recording, other metadata\", a blank line between groups, each path that carries\n"
    "a keyframe index followed by <TAB>keyframe index (with -S, <TAB>SIZE before it); their\n"
    "incomplete copies join the others. In JSON each group is then an object with \"kind\"\n"
    "(\"exact\" or \"media\"), \"paths\" and, for a media group, \"keyframe_index\"; each\n"
    "incomplete copy has a \"kind\" too. A file of an exact group takes part through the\n"
    "group's first path.\n";

// The pointer leads into the caller's options and is valid only as long as they are.
// ParseOrsettArguments writes through it at once, so every id in kOptionRows must have a case
// here.
bool* FlagOf(OrsettOptions& options, OptionFlag flag) {
  switch (flag) {
    case OptionFlag::Recursive: return &options.recursive;
    case OptionFlag::Sizes: return &options.sizes;
    case OptionFlag::Summary: return &options.summary;
    case OptionFlag::Media: return &options.media;
    case OptionFlag::Json: return &options.json;
    case OptionFlag::Stats: return &options.stats;
    case OptionFlag::Help: return &options.help;
    case OptionFlag::Version: return &options.version;
  }
  // Reached only for a value that is none of the enumerators.
  return nullptr;
}

// ReadCommandLine wants the options side by side in one array, while in kOptionRows a meaning lies
// between them, so they are copied out.
std::vector<CommandOption> OptionTable() {
  std::vector<CommandOption> table;
  for (const OptionRow& row : kOptionRows) table.push_back(row.option);
  return table;
}

// The meaning after its names, wrapped at word boundaries to lines of at most 80 columns.
std::string HelpRow(const std::string& names, const std::string& meaning) {
  // Two leading spaces and a name column of 16 make the indent of 18: "-r, --recurse" has 13
  // characters and gets 3 spaces after it. Names of 16 characters or more would get a single space
  // and push their meaning to the right.
  const size_t indent = 18, width = 80;
  std::string text =
      "  " + names + std::string(names.size() < indent - 2 ? indent - 2 - names.size() : 1, ' ');
  size_t column = text.size();
  size_t start = 0;
  while (start < meaning.size()) {
    size_t end = meaning.find(' ', start);
    if (end == std::string::npos) end = meaning.size();
    std::string word = meaning.substr(start, end - start);
    // A column past the indent means the line already holds something, so a word too long for any
    // line is still placed and not wrapped forever. The 1 is the space before the word: at column
    // 70 a word of 9 ends at 80 and fits, one of 10 wraps.
    if (column > indent && column + 1 + word.size() > width) {
      text += "\n" + std::string(indent, ' ');
      column = indent;
    } else if (column > indent) {
      text += ' ';
      column++;
    }
    text += word;
    column += word.size();
    // Steps over the space; after the last word start lies past the end and the loop stops.
    start = end + 1;
  }
  return text + "\n";
}

// Gives "-r, --recurse", or just "--json" when there is no short name.
std::string OptionNames(const OptionRow& row) {
  std::string names = row.option.shortName;
  if (!names.empty()) names += ", ";
  return names + row.option.longName;
}

}  // namespace

OrsettOptions ParseOrsettArguments(const std::vector<std::string>& arguments) {
  OrsettOptions options;
  std::vector<CommandOption> table = OptionTable();
  CommandLine line = ReadCommandLine(arguments, table.data(), table.size());
  if (!line.error.empty()) {
    // Only the error is filled in; every flag keeps its default and no folder is passed on.
    options.error = line.error;
    return options;
  }
  // An option given twice just sets its flag again.
  for (const ReadOption& option : line.options)
    *FlagOf(options, static_cast<OptionFlag>(option.id)) = true;
  options.folders = line.operands;
  // Help and version need no folder. Flags already read stay set beside this error: "-r" alone
  // gives recursive and "no folder given".
  if (!options.help && !options.version && options.folders.empty())
    options.error = "no folder given";
  return options;
}

std::string OrsettUsageText() {
  std::string text = std::string("usage: ") + kSynopsis + "\n";
  // Goes line by line to put two spaces before each; a last line without a line feed would stop at
  // the terminator and still be written.
  for (const char* line = kPurpose; *line != '\0';) {
    const char* end = line;
    while (*end != '\n' && *end != '\0') end++;
    text += "  " + std::string(line, end) + "\n";
    line = *end == '\n' ? end + 1 : end;
  }
  for (const OptionRow& row : kOptionRows) text += HelpRow(OptionNames(row), row.meaning);
  text += kProgressRule;
  text += "Exit status:\n";
  for (const ExitRow& row : kExitRows) text += HelpRow(std::to_string(row.code), row.meaning);
  return text;
}

// The literals are joined by the compiler, so NORVANE_VERSION_DOTTED must be a string literal.
std::string OrsettVersionText() { return "orsett " NORVANE_VERSION_DOTTED "\n"; }

// Roff requests count only at the start of a line, so each piece has to end in a line feed before
// the next request. The date in .TH is left empty, so the page depends on the version and the
// texts above alone.
std::string OrsettManPage() {
  std::string page = ".TH ORSETT 1 \"\" \"orsett " NORVANE_VERSION_DOTTED "\" \"User Commands\"\n";
  page += ".SH NAME\norsett \\- find duplicate files and incomplete copies\n";
  page += ".SH SYNOPSIS\n.B " + RoffText(kSynopsis) + "\n";
  page += ".SH DESCRIPTION\n" + RoffLines(kPurpose) + ".PP\n" + RoffLines(kProgressRule);
  page += ".SH OPTIONS\n";
  // .TP makes the next line, the names, the tag and what follows its indented text.
  for (const OptionRow& row : kOptionRows)
    page += ".TP\n.B " + RoffText(OptionNames(row)) + "\n" + RoffText(row.meaning) + "\n";
  page += ".SH OUTPUT\n" + RoffLines(kReportForms);
  page += ".SH EXIT STATUS\n";
  for (const ExitRow& row : kExitRows)
    page += ".TP\n.B " + std::to_string(row.code) + "\n" + RoffText(row.meaning) + "\n";
  return page;
}
