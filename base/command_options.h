// How the Linux command lines read their options: one reading of short and long forms, of
// "--opt=value" and "--opt value", and one way to answer a usage error. Each program keeps its own
// table of rows, which also feeds its help and its manual page.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One option a program takes.
struct CommandOption {
  const char* shortName;  // "-r", or "" when it has none
  const char* longName;   // "--recurse", or "" when it has none
  bool takesValue;        // the next argument (or the text after '=') is its value
  int id;                 // the program's own name for it
};

// What one argument that begins with '-' turned out to be.
struct OptionMatch {
  const CommandOption* option = nullptr;  // nullptr: not an option of the table
  std::string value;
  bool missingValue = false;  // it takes a value and none followed
  size_t used = 1;            // how many arguments it took, its value's included
};

// Reads arguments[at] (which begins with '-') against options[0, count).
OptionMatch MatchOption(const std::vector<std::string>& arguments, size_t at,
                        const CommandOption* options, size_t count);

struct ReadOption {
  int id;
  std::string value;
};

// The options in the order given, then everything else. "--" makes every later argument an
// operand, and so is "-" alone. error is "unknown option X" or "X needs a value".
struct CommandLine {
  std::vector<ReadOption> options;
  std::vector<std::string> operands;
  std::string error;
};

CommandLine ReadCommandLine(const std::vector<std::string>& arguments, const CommandOption* options,
                            size_t count);

template <size_t N>
CommandLine ReadCommandLine(const std::vector<std::string>& arguments,
                            const CommandOption (&options)[N]) {
  return ReadCommandLine(arguments, options, N);
}

// True when the option id was given at least once.
bool HasOption(const CommandLine& line, int id);

// The one answer to a usage error, on standard error: "PROG: ERROR\nTry 'PROG --help'.\n".
std::string UsageErrorText(const std::string& program, const std::string& error);
