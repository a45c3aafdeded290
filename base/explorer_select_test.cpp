// Explorer's command line for a double click on a file's row.
#include "base/explorer_select.h"

#include <gtest/gtest.h>

namespace {

// Pins the exact command line and parameters built for a path, and the cases where the answer is
// an empty string instead. Paths with commas, spaces and two-byte characters must come through
// unchanged inside one pair of quotes. Relative paths, and paths holding a quote or a newline,
// must be refused.
TEST(ExplorerSelect, QuotesThePathAsOneArgumentOrRefuses) {
  // The program's path is the same in every table case, so a refusal there comes from the file's
  // path.
  const char* const explorer = "C:\\windows\\explorer.exe";
  const struct {
    const char* path;
    const char* line;  // "" for a refusal
  } cases[] = {
      {"D:\\rec\\show.flv", "\"C:\\windows\\explorer.exe\" /select,\"D:\\rec\\show.flv\""},
      {"D:\\録画, 2 本\\a b.flv",
       "\"C:\\windows\\explorer.exe\" /select,\"D:\\録画, 2 本\\a b.flv\""},
      {"\\\\server\\share\\x.flv",
       "\"C:\\windows\\explorer.exe\" /select,\"\\\\server\\share\\x.flv\""},
      {"D:\\\x83\x5c\\x.flv",
       "\"C:\\windows\\explorer.exe\" /select,\"D:\\\x83\x5c\\x.flv\""},  // ソ
      {"rec\\show.flv", ""},
      {"", ""},
      {"D:\\a\" /root,\"C:\\", ""},
      {"D:\\a\nb", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExplorerSelectCommandLine(explorer, c.path), c.line) << c.path;
  // Here the path is a good one and the empty program name alone causes the refusal.
  EXPECT_EQ(ExplorerSelectCommandLine("", "D:\\x"), "");
}

// The parameters alone, as ShellExecute takes them beside the program.
TEST(ExplorerSelect, ParametersQuoteThePathWhole) {
  // No program is involved here, so each refusal comes from the path itself: a quote, a newline, a
  // relative name or nothing at all.
  const struct {
    const char* path;
    const char* parameters;
  } cases[] = {
      {"D:\\録画\\番組.flv", "/select,\"D:\\録画\\番組.flv\""},
      {"C:\\a b\\x, y & z.flv", "/select,\"C:\\a b\\x, y & z.flv\""},
      {"\\\\server\\share\\x.flv", "/select,\"\\\\server\\share\\x.flv\""},
      {"C:\\a\"\\b.flv", ""},
      {"C:\\a\n.flv", ""},
      {"x.flv", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExplorerSelectParameters(c.path), c.parameters) << c.path;
}

}  // namespace
