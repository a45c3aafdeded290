// The one reading of the Linux command lines' options.
#include "base/command_options.h"

#include <gtest/gtest.h>

namespace {

// Checks the option reader against a small table with two flags, one option that takes a value,
// and one row with no short name. Shown flattens a whole result into one string, so each case is
// just arguments and expected text. The ids count from 0, and those digits appear in the expected
// strings: "1=4 | a" is kJobs with the value 4, then the operand a.
enum Id { kRecurse, kJobs, kHelp, kVersion };

// The row order matches the enum, but lookups go by name and return the row's id, so the order
// does not matter to the results.
constexpr CommandOption kOptions[] = {
    {"-r", "--recurse", false, kRecurse},
    {"-j", "--jobs", true, kJobs},
    {"-h", "--help", false, kHelp},
    {"", "--version", false, kVersion},
};

// Options come before the '|' as "id=value " and operands after it, each led by a space. That is
// why an empty operand still shows, as the trailing space in "0= | ". With an error set,
// everything read before it is dropped from the text: {"-r", "-j"} shows the error alone.
std::string Shown(const CommandLine& line) {
  std::string text;
  for (const ReadOption& option : line.options)
    text += std::to_string(option.id) + "=" + option.value + " ";
  text += "|";
  for (const std::string& operand : line.operands) text += " " + operand;
  return line.error.empty() ? text : "error: " + line.error;
}

TEST(CommandOptions, ReadsShortAndLongFormsAndBothValueForms) {
  const struct {
    std::vector<std::string> arguments;
    const char* read;
  } cases[] = {
      {{}, "|"},
      {{"a", "-r", "b"}, "0= | a b"},
      {{"--recurse", "a"}, "0= | a"},
      {{"-j", "4", "a"}, "1=4 | a"},
      {{"--jobs", "4"}, "1=4 |"},
      {{"--jobs=4", "a"}, "1=4 | a"},
      {{"--jobs="}, "1= |"},  // an empty value is the program's to refuse
      {{"--jobs=a=b"}, "1=a=b |"},
      {{"-h"}, "2= |"},
      {{"--help"}, "2= |"},
      {{"--version"}, "3= |"},
      {{"--", "-r", "--jobs"}, "| -r --jobs"},
      {{"-", "a"}, "| - a"},
      {{"", "-r"}, "0= | "},
      {{"-j", "--", "x"}, "1=-- | x"},  // a value is taken as it stands
      {{"-x"}, "error: unknown option -x"},
      {{"--recurses"}, "error: unknown option --recurses"},
      {{"--recurse=1"}, "error: unknown option --recurse=1"},
      {{"-version"}, "error: unknown option -version"},
      {{"-r", "-j"}, "error: -j needs a value"},
      {{"--jobs"}, "error: --jobs needs a value"},
  };
  for (const auto& c : cases) {
    std::string shown;
    // Joins the arguments only to label a failed case.
    for (const std::string& argument : c.arguments) shown += argument + " ";
    // Passing the array itself uses the template overload, which takes the row count from the
    // array's type.
    EXPECT_EQ(Shown(ReadCommandLine(c.arguments, kOptions)), c.read) << shown;
  }
}

TEST(CommandOptions, MatchesOneArgumentForAProgramWithRulesOfItsOwn) {
  std::vector<std::string> arguments = {"-j", "8", "--jobs=2", "-q"};
  // MatchOption has no array overload, so the count 4 is given by hand and must follow the number
  // of rows in kOptions.
  OptionMatch short_ = MatchOption(arguments, 0, kOptions, 4);
  ASSERT_NE(short_.option, nullptr);
  EXPECT_EQ(short_.option->id, kJobs);
  EXPECT_EQ(short_.value, "8");
  EXPECT_EQ(short_.used, 2u);
  // Index 2 is "--jobs=2". Its value sits in the same argument, so used stays 1 although "-q"
  // follows.
  OptionMatch inline_ = MatchOption(arguments, 2, kOptions, 4);
  ASSERT_NE(inline_.option, nullptr);
  EXPECT_EQ(inline_.value, "2");
  EXPECT_EQ(inline_.used, 1u);
  EXPECT_EQ(MatchOption(arguments, 3, kOptions, 4).option, nullptr);
  // With nothing after "-j" the option is still recognized, and missingValue tells this apart from
  // an unknown option.
  std::vector<std::string> last = {"-j"};
  EXPECT_TRUE(MatchOption(last, 0, kOptions, 4).missingValue);
}

TEST(CommandOptions, HasOptionAndTheUsageErrorsOneForm) {
  // The "-r" here must be found by id although it was given in its short form.
  CommandLine line = ReadCommandLine({"-r", "a"}, kOptions);
  EXPECT_TRUE(HasOption(line, kRecurse));
  EXPECT_FALSE(HasOption(line, kHelp));
  EXPECT_EQ(UsageErrorText("orsett", "no folder given"),
            "orsett: no folder given\nTry 'orsett --help'.\n");
}

}  // namespace
