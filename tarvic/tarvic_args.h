// Tarvic's command line: the Windows quoting rules, unquoted paths with spaces, and the options.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ArgToken {
  std::string text;
  bool quoted = false;  // a quote appeared in it, so it is one whole argument
  size_t rawBegin = 0;  // where it stands in the raw line, to give back an unquoted path as typed
  size_t rawEnd = 0;
  bool hasRaw = false;
};

struct TarvicOptions {
  std::vector<std::string> files;
  bool quiet = false;       // -n: the exit code only
  bool json = false;        // JSON Lines: one object per file
  bool recursive = false;   // -r: a folder stands for the .flv files under it
  bool errorsOnly = false;  // -q: only files that are not sound are reported
  bool summary = false;     // a line of counts per verdict after the files
  int jobs = 0;             // -j: files checked at once; 0 means one per core
  bool help = false;
  bool version = false;
  int marginSeconds = 2;
  bool japaneseVerdicts = false;  // set by the program from the system's language, not the line
  std::string error;              // set on a usage error
};

// How many bytes the program name takes at the start of a Windows command line. modulePath, when
// not empty, lets an unquoted program path with spaces be recognised whole.
size_t ProgramNameLength(const std::string& line, const std::string& modulePath);

// Splits a Windows command line from offset on, with the C runtime's quoting rules.
std::vector<ArgToken> SplitWindowsArguments(const std::string& line, size_t offset);

// Each argv entry as an unquoted token, the way a POSIX shell hands them over.
std::vector<ArgToken> TokensFromArgv(int argc, char** argv);

// Reads the options. After -f an unquoted path runs up to a trailing run of options
// (-n, -d N, --json and the other options) or the next -f; rawLine, when given, keeps its spacing
// as typed.
TarvicOptions ParseTarvicArguments(const std::vector<ArgToken>& tokens, const std::string& rawLine);

// One option as the help and the manual page show it.
struct OptionHelp {
  const char* names;    // "-j, --jobs N"
  const char* meaning;  // one line
};
const OptionHelp* TarvicOptionHelp(size_t* count);

const char* TarvicUsageText();
// The manual page (roff), from the same option rows and exit codes as the help.
std::string TarvicManPage();
const char* TarvicVersionText();
