// Splits and reads Tarvic's command line without any platform call.
#include "tarvic_args.h"

#include <cstdlib>
#include <cstring>

#include "findings.h"
#include "norvane_version.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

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

bool Is(const ArgToken& token, const char* text) { return !token.quoted && token.text == text; }

bool IsFlag(const ArgToken& token) { return Is(token, "-n") || Is(token, "--json"); }

bool IsMarginAt(const std::vector<ArgToken>& tokens, size_t i) {
  int value;
  return i + 1 < tokens.size() && Is(tokens[i], "-d") && IsWholeNumber(tokens[i + 1].text, &value);
}

// True when tokens[from, until) hold nothing but options, so they end the path before them.
bool OnlyOptionsIn(const std::vector<ArgToken>& tokens, size_t from, size_t until) {
  size_t i = from;
  while (i < until) {
    if (IsFlag(tokens[i])) {
      i++;
    } else if (IsMarginAt(tokens, i) && i + 2 <= until) {
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

size_t NextFileOption(const std::vector<ArgToken>& tokens, size_t from) {
  for (size_t i = from; i < tokens.size(); i++) {
    if (Is(tokens[i], "-f")) return i;
  }
  return tokens.size();
}

// The path after -f: a quoted token alone, or unquoted tokens joined up to the options that trail them.
std::string TakePath(const std::vector<ArgToken>& tokens, const std::string& rawLine, size_t first, size_t* next) {
  if (tokens[first].quoted) {
    *next = first + 1;
    return tokens[first].text;
  }
  size_t limit = NextFileOption(tokens, first + 1);
  size_t end = first + 1;
  while (end < limit && !tokens[end].quoted && !OnlyOptionsIn(tokens, end, limit)) end++;
  *next = end;
  if (!rawLine.empty() && tokens[first].hasRaw && tokens[end - 1].hasRaw) {
    return rawLine.substr(tokens[first].rawBegin, tokens[end - 1].rawEnd - tokens[first].rawBegin);
  }
  std::string path = tokens[first].text;
  for (size_t i = first + 1; i < end; i++) path += " " + tokens[i].text;
  return path;
}

}  // namespace

size_t ProgramNameLength(const std::string& line, const std::string& modulePath) {
  if (!line.empty() && line[0] == '"') {
    size_t close = line.find('"', 1);
    return close == std::string::npos ? line.size() : close + 1;
  }
  if (!modulePath.empty() && line.size() >= modulePath.size()) {
    bool same = true;
    for (size_t i = 0; i < modulePath.size() && same; i++) {
      char a = line[i], b = modulePath[i];
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
      if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
      same = a == b;
    }
    if (same && (line.size() == modulePath.size() || IsBlank(line[modulePath.size()]))) return modulePath.size();
  }
  size_t i = 0;
  while (i < line.size() && !IsBlank(line[i])) i++;
  return i;
}

std::vector<ArgToken> SplitWindowsArguments(const std::string& line, size_t offset) {
  std::vector<ArgToken> tokens;
  size_t i = offset;
  for (;;) {
    while (i < line.size() && IsBlank(line[i])) i++;
    if (i >= line.size()) break;
    ArgToken token;
    token.hasRaw = true;
    token.rawBegin = i;
    bool inQuotes = false;
    while (i < line.size() && (inQuotes || !IsBlank(line[i]))) {
      size_t slashes = 0;
      while (i < line.size() && line[i] == '\\') {
        slashes++;
        i++;
      }
      if (i < line.size() && line[i] == '"') {
        token.text.append(slashes / 2, '\\');
        if (slashes % 2 == 1) {
          token.text += '"';
        } else if (inQuotes && i + 1 < line.size() && line[i + 1] == '"') {
          token.text += '"';  // "" inside quotes is a quote
          i++;
        } else {
          inQuotes = !inQuotes;
          token.quoted = true;
        }
        i++;
      } else {
        token.text.append(slashes, '\\');
        if (i < line.size() && (inQuotes || !IsBlank(line[i]))) token.text += line[i++];
      }
    }
    token.rawEnd = i;
    tokens.push_back(token);
  }
  return tokens;
}

std::vector<ArgToken> TokensFromArgv(int argc, char** argv) {
  std::vector<ArgToken> tokens;
  for (int i = 1; i < argc; i++) {
    ArgToken token;
    token.text = argv[i];
    tokens.push_back(token);
  }
  return tokens;
}

TarvicOptions ParseTarvicArguments(const std::vector<ArgToken>& tokens, const std::string& rawLine) {
  TarvicOptions options;
  bool onlyFiles = false;
  size_t i = 0;
  while (i < tokens.size() && options.error.empty()) {
    const ArgToken& token = tokens[i];
    if (onlyFiles || token.quoted || token.text.empty() || token.text[0] != '-' || token.text == "-") {
      options.files.push_back(token.text);
      i++;
    } else if (token.text == "--") {
      onlyFiles = true;
      i++;
    } else if (token.text == "-n") {
      options.quiet = true;
      i++;
    } else if (token.text == "--json") {
      options.json = true;
      i++;
    } else if (token.text == "-h" || token.text == "--help") {
      options.help = true;
      i++;
    } else if (token.text == "--version") {
      options.version = true;
      i++;
    } else if (token.text == "-d") {
      if (i + 1 >= tokens.size() || !IsWholeNumber(tokens[i + 1].text, &options.marginSeconds)) {
        options.error = "-d needs a whole number of seconds";
      }
      i += 2;
    } else if (token.text == "-f") {
      if (i + 1 >= tokens.size()) {
        options.error = "-f needs a file";
        break;
      }
      options.files.push_back(TakePath(tokens, rawLine, i + 1, &i));
    } else {
      options.error = "unknown option " + token.text;
    }
  }
  if (options.error.empty() && options.files.empty() && !options.help && !options.version) {
    options.error = "no file named";
  }
  return options;
}

const char* TarvicUsageText() {
  static const std::string text =
      std::string("usage: tarvic [-n] [--json] [-d SECONDS] [-f] FILE...\n"
                  "Checks FLV files for damage and exits with the verdict.\n"
                  "\n"
                  "  -f FILE     the file to check; an unquoted path may contain spaces\n"
                  "  -n          no report, only the exit code\n"
                  "  -d SECONDS  how far the metadata duration may differ from the stream (default 2)\n"
                  "  --json      the report as one JSON object\n"
                  "  -h, --help  this text\n"
                  "  --version   the version\n"
                  "\n"
                  "exit codes:\n") +
      ExitCodeLines() +
      "Several problems in one file: the smallest positive code. Several files: the highest\n"
      "positive code if any file is faulty, otherwise the lowest negative code if any could\n"
      "not be judged or was in use, otherwise 0.\n";
  return text.c_str();
}

const char* TarvicVersionText() { return "tarvic " NORVANE_VERSION_DOTTED "\n"; }
