// Splits and reads Tarvic's command line without any platform call.
#include "tarvic_args.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/command_options.h"
#include "base/manual_page.h"
#include "flv/findings.h"
#include "norvane_version.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Takes digits only, so a sign, a blank or an empty text fails. Nine digits at most keep the
// result at 999999999 or less, which fits a 32-bit int without overflow. On failure *value is left
// as it was.
bool IsWholeNumber(const std::string& text, int* value) {
  if (text.empty() || text.size() > 9) return false;
  int result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + (c - '0');
  }
  *value = result;
  return true;
}

enum TarvicOptionId {
  kFileOption,
  kQuietOption,
  kJsonOption,
  kRecursiveOption,
  kErrorsOnlyOption,
  kSummaryOption,
  kJobsOption,
  kHelpOption,
  kVersionOption,
  kMarginOption,
};

// Each row gives the short form, the long form, whether a value follows, and the id. An empty
// string means there is no such form. A new row without a value needs a case in SetFlag, and one
// in TrailingOptionLength if it may stand after an unquoted path; a row with a value needs its own
// branch in ParseTarvicArguments.
constexpr CommandOption kOptions[] = {
    {"-f", "", true, kFileOption},
    {"-n", "", false, kQuietOption},
    {"", "--json", false, kJsonOption},
    {"-r", "--recursive", false, kRecursiveOption},
    {"-q", "--errors-only", false, kErrorsOnlyOption},
    {"", "--summary", false, kSummaryOption},
    {"-j", "--jobs", true, kJobsOption},
    {"-h", "--help", false, kHelpOption},
    {"", "--version", false, kVersionOption},
    {"-d", "", true, kMarginOption},
};
constexpr size_t kOptionCount = sizeof kOptions / sizeof kOptions[0];

// MatchOption reads plain strings. The copy keeps the order and count of the tokens, so one index
// serves both lists.
std::vector<std::string> Texts(const std::vector<ArgToken>& tokens) {
  std::vector<std::string> texts;
  for (const ArgToken& token : tokens) texts.push_back(token.text);
  return texts;
}

// How many tokens from i on make one option that may trail an unquoted path (a flag, or -d or -j
// with its number); 0 when they do not.
size_t TrailingOptionLength(const std::vector<ArgToken>& tokens,
                            const std::vector<std::string>& texts, size_t i) {
  // A token that had quotes is taken as part of a name, even when it looks like an option.
  if (tokens[i].quoted || texts[i].size() < 2 || texts[i][0] != '-') return 0;
  OptionMatch match = MatchOption(texts, i, kOptions, kOptionCount);
  if (match.option == nullptr || match.missingValue) return 0;
  int value;
  switch (match.option->id) {
    case kQuietOption:
    case kJsonOption:
    case kRecursiveOption:
    case kErrorsOnlyOption:
    case kSummaryOption: return 1;
    case kJobsOption:
    // The number decides: in "-d 5" both tokens trail the path, while in "-d film.flv" the -d
    // counts as part of the name.
    case kMarginOption: return IsWholeNumber(match.value, &value) ? match.used : 0;
    default: return 0;
  }
}

// True when tokens[from, until) hold nothing but options, so they end the path before them.
bool OnlyOptionsIn(const std::vector<ArgToken>& tokens, const std::vector<std::string>& texts,
                   size_t from, size_t until) {
  size_t i = from;
  while (i < until) {
    size_t length = TrailingOptionLength(tokens, texts, i);
    // An option must lie wholly before until, its value included. An empty range counts as nothing
    // but options.
    if (length == 0 || i + length > until) return false;
    i += length;
  }
  return true;
}

size_t NextFileOption(const std::vector<ArgToken>& tokens, size_t from) {
  for (size_t i = from; i < tokens.size(); i++) {
    // Only a bare -f starts the next file. Without one the result is tokens.size(), so callers can
    // use it as an end limit.
    if (!tokens[i].quoted && tokens[i].text == "-f") return i;
  }
  return tokens.size();
}

// The path after -f: a quoted token alone, or unquoted tokens joined up to the options that trail
// them.
std::string TakePath(const std::vector<ArgToken>& tokens, const std::vector<std::string>& texts,
                     const std::string& rawLine, size_t first, size_t* next) {
  // Quotes already mark where the path ends, so nothing is joined to it.
  if (tokens[first].quoted) {
    *next = first + 1;
    return tokens[first].text;
  }
  size_t limit = NextFileOption(tokens, first + 1);
  // The token right after -f always belongs to the path, even if it begins with a dash. Each later
  // token joins unless everything from it to the limit is options. With "-f C:\My Films\a.flv -r
  // -j 2" the path takes "Films\a.flv" and stops at -r. With "-f a -r b.flv" it is "a -r b.flv",
  // because b.flv is no option.
  size_t end = first + 1;
  while (end < limit && !tokens[end].quoted && !OnlyOptionsIn(tokens, texts, end, limit)) end++;
  *next = end;
  // Cutting the path out of the line keeps its blanks as typed, so two spaces in a folder name
  // survive. The offsets only fit the line the tokens were split from, so rawLine must be that
  // line or empty.
  if (!rawLine.empty() && tokens[first].hasRaw && tokens[end - 1].hasRaw) {
    return rawLine.substr(tokens[first].rawBegin, tokens[end - 1].rawEnd - tokens[first].rawBegin);
  }
  // Without a raw line, as with argv, the blanks between tokens are unknown and one space stands
  // for each gap.
  std::string path = tokens[first].text;
  for (size_t i = first + 1; i < end; i++) path += " " + tokens[i].text;
  return path;
}

// Sets the flag an option without a value stands for.
void SetFlag(int id, TarvicOptions& options) {
  switch (id) {
    case kQuietOption: options.quiet = true; break;
    case kJsonOption: options.json = true; break;
    case kRecursiveOption: options.recursive = true; break;
    case kErrorsOnlyOption: options.errorsOnly = true; break;
    case kSummaryOption: options.summary = true; break;
    case kHelpOption: options.help = true; break;
    case kVersionOption: options.version = true; break;
    // Options that take a value are handled by the caller and set nothing here.
    default: break;
  }
}

}  // namespace

// Returns where the arguments begin, trying three ways in turn: a quoted name up to its closing
// quote, the module's own path, then the text up to the first blank. The module path is needed for
// an unquoted name with spaces: "C:\My Tools\Tarvic.exe -r" would otherwise end at "C:\My".
size_t ProgramNameLength(const std::string& line, const std::string& modulePath) {
  if (!line.empty() && line[0] == '"') {
    size_t close = line.find('"', 1);
    // With no closing quote the whole line is the name and no arguments are left.
    return close == std::string::npos ? line.size() : close + 1;
  }
  if (!modulePath.empty() && line.size() >= modulePath.size()) {
    bool same = true;
    for (size_t i = 0; i < modulePath.size() && same; i++) {
      char a = line[i], b = modulePath[i];
      // Only ASCII letters are compared without regard to case; any other byte must match exactly.
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
      if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
      same = a == b;
    }
    // The path must end at a blank or at the end of the line, or a longer program name that merely
    // starts with it would be cut in the middle.
    if (same && (line.size() == modulePath.size() || IsBlank(line[modulePath.size()])))
      return modulePath.size();
  }
  size_t i = 0;
  while (i < line.size() && !IsBlank(line[i])) i++;
  return i;
}

// Offset must lie past the program name, which does not follow the backslash rules used here.
// Blanks split tokens only outside quotes, and a quote left open runs to the end of the line. Each
// round of the inner loop takes at least one character, so it always ends.
std::vector<ArgToken> SplitWindowsArguments(const std::string& line, size_t offset) {
  std::vector<ArgToken> tokens;
  size_t i = offset;
  for (;;) {
    while (i < line.size() && IsBlank(line[i])) i++;
    if (i >= line.size()) break;
    ArgToken token;
    token.hasRaw = true;
    // The raw range runs from here up to but not including rawEnd and covers the quotes and
    // backslashes as typed, while text holds the token after they are resolved.
    token.rawBegin = i;
    bool inQuotes = false;
    while (i < line.size() && (inQuotes || !IsBlank(line[i]))) {
      size_t slashes = 0;
      while (i < line.size() && line[i] == '\\') {
        slashes++;
        i++;
      }
      if (i < line.size() && line[i] == '"') {
        // Backslashes are special only before a quote: each pair gives one, and an odd one left
        // over makes the quote a plain character. Three backslashes and a quote thus give one
        // backslash and a quote, and two backslashes and a quote give one backslash and open or
        // close the quoted part.
        token.text.append(slashes / 2, '\\');
        if (slashes % 2 == 1) {
          token.text += '"';
        } else if (inQuotes && i + 1 < line.size() && line[i + 1] == '"') {
          token.text += '"';  // "" inside quotes is a quote
          i++;
        } else {
          inQuotes = !inQuotes;
          // One quote mark anywhere in the token sets this, and the parser then takes the token as
          // a file, never as an option. An empty pair of quotes still yields a token.
          token.quoted = true;
        }
        i++;
      } else {
        // Backslashes before anything but a quote are kept as they are, so C:\Rec\a.flv needs no
        // doubling.
        token.text.append(slashes, '\\');
        // The backslashes may have run up to the end of the line or to a blank that ends the
        // token, so the position is checked again before a character is taken.
        if (i < line.size() && (inQuotes || !IsBlank(line[i]))) token.text += line[i++];
      }
    }
    token.rawEnd = i;
    tokens.push_back(token);
  }
  return tokens;
}

// The system has already split the arguments and removed the quotes, so only the text is filled
// in. Starting at 1 skips the program name.
std::vector<ArgToken> TokensFromArgv(int argc, char** argv) {
  std::vector<ArgToken> tokens;
  for (int i = 1; i < argc; i++) {
    ArgToken token;
    token.text = argv[i];
    tokens.push_back(token);
  }
  return tokens;
}

TarvicOptions ParseTarvicArguments(const std::vector<ArgToken>& tokens,
                                   const std::string& rawLine) {
  TarvicOptions options;
  std::vector<std::string> texts = Texts(tokens);
  bool onlyFiles = false;
  size_t i = 0;
  // Reading stops at the first error, so options.error names the earliest problem and later tokens
  // are not looked at.
  while (i < tokens.size() && options.error.empty()) {
    const ArgToken& token = tokens[i];
    // The order of the tests matters: the empty text is caught before its first character is read.
    // A quoted "-r" and a lone dash are both files.
    if (onlyFiles || token.quoted || token.text.empty() || token.text[0] != '-' ||
        token.text == "-") {
      options.files.push_back(token.text);
      i++;
      continue;
    }
    if (token.text == "--") {
      onlyFiles = true;
      i++;
      continue;
    }
    OptionMatch match = MatchOption(texts, i, kOptions, kOptionCount);
    // The message names the option without its value: "--jobs=0" is reported as "--jobs". Without
    // an equals sign the whole token is the name.
    std::string name = token.text.substr(0, token.text.find('='));
    if (match.option == nullptr) {
      options.error = "unknown option " + token.text;
    } else if (match.option->id == kFileOption) {
      // This must come before TakePath, which reads the token after -f without checking that there
      // is one.
      if (match.missingValue) {
        options.error = "-f needs a file";
        break;
      }
      // TakePath moves i past the path itself, hence the continue that skips the step at the end
      // of the loop. The start i + 1 is passed by value, so writing to i does not disturb it.
      options.files.push_back(TakePath(tokens, texts, rawLine, i + 1, &i));
      continue;
    } else if (match.option->id == kJobsOption) {
      // "-j 0" is a valid number but fails the lower bound, while "-j -2" already fails as a
      // number. The margin below has no such bound, so "-d 0" is accepted.
      if (match.missingValue || !IsWholeNumber(match.value, &options.jobs) || options.jobs < 1)
        options.error = name + " needs a number of files at once, 1 or more";
    } else if (match.option->id == kMarginOption) {
      if (match.missingValue || !IsWholeNumber(match.value, &options.marginSeconds))
        options.error = "-d needs a whole number of seconds";
    } else {
      SetFlag(match.option->id, options);
    }
    i += match.used;
  }
  // Help and version need no file. An error found earlier is kept, not replaced by this one.
  if (options.error.empty() && options.files.empty() && !options.help && !options.version) {
    options.error = "no file named";
  }
  return options;
}

namespace {

// The usage text and the manual page are both made from these rows, but the parser reads kOptions,
// so a changed option has to be changed in both tables.
constexpr OptionHelp kOptionHelp[] = {
    {"-f FILE", "the file to check; an unquoted path may contain spaces"},
    {"-r, --recursive", "a folder stands for every .flv file under it (any case), sorted by path"},
    {"-j, --jobs N", "check N files at once (default: one per core); the report keeps its order"},
    {"-n", "no report, only the exit code"},
    {"-q, --errors-only", "report only the files that are not sound"},
    {"--summary", "after the files, the count of each verdict and the time taken"},
    {"--json", "JSON Lines: one object per file, then the summary's"},
    {"-d SECONDS", "how much longer than the stream the metadata duration may be (default 2)"},
    {"-h, --help", "this text"},
    {"--version", "the version"},
};

const char kSynopsis[] =
    "tarvic [-r] [-j N] [-n | -q] [--summary] [--json] [-d SECONDS] [-f] FILE...";
const char kPurpose[] = "Checks FLV files for damage and exits with the verdict.";
const char kFolderRule[] =
    "With -r, links are not followed (neither to folders nor to files) and a folder that cannot\n"
    "be read is reported as not judged and skipped. Each file is read once, front to back.\n";
const char kSeveralFilesRule[] =
    "Several problems in one file: the smallest positive code. Several files: the highest\n"
    "positive code if any file is faulty, otherwise the lowest negative code if any could\n"
    "not be judged or was in use, otherwise 0.\n";

struct JsonKeyHelp {
  const char* key;
  const char* meaning;
};

// The rows follow the order in which JsonFile writes its keys. A key added or renamed there needs
// the same change here, since nothing ties the two together.
constexpr JsonKeyHelp kJsonFileKeys[] = {
    {"path", "the path as named or as the walk joined it (bytes that are not UTF-8 as \\u00XX)"},
    {"exitCode", "the file's exit code, as listed under EXIT STATUS"},
    {"verdict", "the exit code's keyword (below)"},
    {"size", "the file's size in bytes (0 when it was not read)"},
    {"findingsLeftOut", "findings beyond 5 of a kind, counted but not listed"},
    {"findings",
     "a list of objects {offset, severity, code, keyword, message}: the byte offset, info, "
     "warning or error, the finding's code and keyword (see FINDING CODES) and its message in "
     "English"},
};

std::string JsonSection() {
  std::string section =
      ".SH JSON LINES\nWith --json each file gives one line holding one object with these keys:\n";
  for (const JsonKeyHelp& key : kJsonFileKeys) {
    section += ".TP\n.B " + RoffText(key.key) + "\n" + RoffText(key.meaning) + "\n";
  }
  section += ".PP\nThe verdict keywords, by exit code:";
  for (size_t i = 0; i < kVerdictCount; i++) {
    int code = VerdictExitCodeAt(i);
    section +=
        std::string(i == 0 ? " " : ", ") + VerdictKeyword(code) + " (" + std::to_string(code) + ")";
  }
  section += ".\n.PP\n";
  section += RoffText(
      "With --summary the last line is {\"summary\":{\"files\":N, one count per verdict "
      "keyword but usage_error},\"exitCode\":N,\"seconds\":S}.");
  return section + "\n";
}

// One row per finding code, from the catalogue itself, in the order of the codes.
std::string FindingCodeSection() {
  std::string section =
      ".SH FINDING CODES\nA code keeps its meaning for good and is never reused. Scripts should "
      "match on the code (or its keyword, as fixed) and the verdict, never on the messages.\n";
  // kCount is used as the number of kinds, so the kinds must run from 0 without gaps and kCount
  // must stay last.
  const int kinds = static_cast<int>(FindingKind::kCount);
  int highest = 0;
  // The codes need not follow the order of the kinds and may have gaps, so the highest is found
  // first and each code is then looked up. A number no kind uses adds no row.
  for (int k = 0; k < kinds; k++) highest = std::max(highest, FindingCodeOf(FindingKind(k)));
  for (int code = 1; code <= highest; code++) {
    for (int k = 0; k < kinds; k++) {
      FindingKind kind = static_cast<FindingKind>(k);
      if (FindingCodeOf(kind) != code) continue;
      int exitCode = ExitCodeOf(kind);
      std::string verdict = exitCode != 0 ? VerdictKeyword(exitCode) : "no verdict of its own";
      section += ".TP\n.B " + std::to_string(code) + "\n" +
                 RoffText(std::string(SeverityName(SeverityOf(kind))) + ", " + verdict +
                          ", keyword " + FindingKeyword(kind) + ": " + FindingCodeMeaning(kind)) +
                 "\n";
    }
  }
  return section;
}

}  // namespace

const OptionHelp* TarvicOptionHelp(size_t* count) {
  *count = sizeof kOptionHelp / sizeof kOptionHelp[0];
  // The table lasts as long as the program, so the caller may keep the pointer and must not free
  // it.
  return kOptionHelp;
}

const char* TarvicUsageText() {
  // Built on the first call and kept until the program ends, which is what keeps the returned
  // pointer valid.
  static const std::string text = [] {
    std::string usage = std::string("usage: ") + kSynopsis + "\n" + kPurpose + "\n\n";
    for (const OptionHelp& option : kOptionHelp) {
      char line[200];
      // Names are padded to 18 characters so the meanings line up. The buffer leaves room for a
      // meaning of 177 characters; a longer one would lose its end and the line break.
      std::snprintf(line, sizeof line, "  %-18s %s\n", option.names, option.meaning);
      usage += line;
    }
    return usage + "\n" + kFolderRule + "\nexit codes:\n" + ExitCodeLines() + kSeveralFilesRule;
  }();
  return text.c_str();
}

std::string TarvicManPage() {
  std::string page = ".TH TARVIC 1 \"\" \"tarvic " NORVANE_VERSION_DOTTED "\" \"User Commands\"\n";
  page += ".SH NAME\ntarvic \\- check FLV files for damage\n";
  page += ".SH SYNOPSIS\n.B " + RoffText(kSynopsis) + "\n";
  page += ".SH DESCRIPTION\n" + RoffLines(kPurpose) + ".PP\n" + RoffLines(kFolderRule);
  page += ".SH OPTIONS\n";
  for (const OptionHelp& option : kOptionHelp) {
    page += ".TP\n.B " + RoffText(option.names) + "\n" + RoffText(option.meaning) + "\n";
  }
  page += ".SH EXIT STATUS\n";
  // The exit code lines are taken apart again: leading spaces, the code, at least two spaces, the
  // meaning. For "  3  damaged", first is 2, gap is 3 and the meaning starts at 5. Every line must
  // end in a newline, because the next start is counted from it.
  std::string codes = ExitCodeLines();
  size_t start = 0;
  while (start < codes.size()) {
    size_t end = codes.find('\n', start);
    std::string line = codes.substr(start, end - start);
    size_t first = line.find_first_not_of(' ');
    size_t gap = line.find("  ", first);
    page += ".TP\n.B " + RoffText(line.substr(first, gap - first)) + "\n" +
            RoffText(line.substr(line.find_first_not_of(' ', gap))) + "\n";
    start = end + 1;
  }
  page += ".PP\n" + RoffLines(kSeveralFilesRule);
  // An exit status on Linux keeps only the low 8 bits, so -1 arrives as 256 - 1 = 255, -2 as 254
  // and -3 as 253.
  page += "On Linux the negative codes arrive as 255, 254 and 253, as exit statuses do there.\n";
  page += JsonSection() + FindingCodeSection();
  return page;
}

// The compiler joins the neighbouring literals, so NORVANE_VERSION_DOTTED must be a string literal
// and not a variable.
const char* TarvicVersionText() { return "tarvic " NORVANE_VERSION_DOTTED "\n"; }
