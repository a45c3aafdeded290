// The Linux command lines' one reading of options and usage errors.
#include "base/command_options.h"

namespace {

// Turns an argument list into options with values, operands in order, or one error text.
// ReadCommandLine walks the list and hands each dash argument to MatchOption, which looks it up in
// the caller's table and reports through used how far the walk moves on. The first error ends the
// walk, so a caller has to look at error before using the options and operands, which then hold
// just what came earlier.
bool IsLongForm(const std::string& argument) {
  return argument.size() > 2 && argument[0] == '-' && argument[1] == '-';
}

// "--name=value" names the option before the '='.
const CommandOption* LongOptionNamed(const std::string& name, const CommandOption* options,
                                     size_t count) {
  // The first matching row wins. A row whose long name is "" is skipped, since "" marks an absent
  // form.
  for (size_t i = 0; i < count; i++) {
    if (options[i].longName[0] != '\0' && name == options[i].longName) return &options[i];
  }
  return nullptr;
}

const CommandOption* ShortOptionNamed(const std::string& name, const CommandOption* options,
                                      size_t count) {
  for (size_t i = 0; i < count; i++) {
    if (options[i].shortName[0] != '\0' && name == options[i].shortName) return &options[i];
  }
  return nullptr;
}

}  // namespace

OptionMatch MatchOption(const std::vector<std::string>& arguments, size_t at,
                        const CommandOption* options, size_t count) {
  // The defaults describe an unknown option: option is null and used is 1. Each return below
  // changes just what it has learned.
  OptionMatch match;
  const std::string& argument = arguments[at];
  // Only the long form is split at '='. "-j=4" is looked up whole as a short name, so it matches
  // no row named "-j". The first '=' is the one that counts: "--jobs=a=b" gives the value "a=b".
  size_t equals = IsLongForm(argument) ? argument.find('=') : std::string::npos;
  if (equals != std::string::npos) {
    match.option = LongOptionNamed(argument.substr(0, equals), options, count);
    // A flag given a value is no form the program knows.
    if (match.option != nullptr && !match.option->takesValue) match.option = nullptr;
    // The value may be empty, as in "--jobs=", and missingValue stays false. Judging an empty
    // value is left to the program.
    if (match.option != nullptr) match.value = argument.substr(equals + 1);
    return match;
  }
  // Names must match whole: "--recurses" does not find "--recurse", and "-version" is compared
  // with the short names alone.
  match.option = IsLongForm(argument) ? LongOptionNamed(argument, options, count)
                                      : ShortOptionNamed(argument, options, count);
  if (match.option == nullptr || !match.option->takesValue) return match;
  // Being the last argument is the only way a value can be missing. Whatever follows is taken as
  // it stands, even if it begins with '-'.
  if (at + 1 >= arguments.size()) {
    match.missingValue = true;
    return match;
  }
  match.value = arguments[at + 1];
  match.used = 2;
  return match;
}

CommandLine ReadCommandLine(const std::vector<std::string>& arguments, const CommandOption* options,
                            size_t count) {
  CommandLine line;
  bool onlyOperands = false;
  size_t at = 0;
  while (at < arguments.size()) {
    const std::string& argument = arguments[at];
    // The size test makes "" and "-" operands, and it also keeps argument[0] from being judged on
    // an empty string.
    if (onlyOperands || argument.size() < 2 || argument[0] != '-') {
      line.operands.push_back(argument);
      at++;
      continue;
    }
    if (argument == "--") {
      onlyOperands = true;
      at++;
      continue;
    }
    OptionMatch match = MatchOption(arguments, at, options, count);
    if (match.option == nullptr) {
      // The argument is quoted whole, so "--recurse=1" appears in the message with its value.
      line.error = "unknown option " + argument;
      return line;
    }
    if (match.missingValue) {
      line.error = argument + " needs a value";
      return line;
    }
    // Repeated options are all kept in order. HasOption is content with one; a program reading
    // values has to choose among them.
    line.options.push_back({match.option->id, match.value});
    // Stepping by used jumps over a separate value. In "-j -- x" the "--" is therefore the value
    // of -j and does not end the options.
    at += match.used;
  }
  return line;
}

bool HasOption(const CommandLine& line, int id) {
  for (const ReadOption& option : line.options) {
    if (option.id == id) return true;
  }
  return false;
}

std::string UsageErrorText(const std::string& program, const std::string& error) {
  return program + ": " + error + "\nTry '" + program + " --help'.\n";
}
