// Explorer's parameters for a row's file: quoted whole, never a second argument.
#include "explorer_select.h"

#include <gtest/gtest.h>

namespace {

struct SelectCase {
  const char* path;
  const char* parameters;
};

TEST(ExplorerSelect, Table) {
  const SelectCase cases[] = {
      {"D:\\録画\\番組.flv", "/select,\"D:\\録画\\番組.flv\""},
      {"C:\\a b\\x, y & z.flv", "/select,\"C:\\a b\\x, y & z.flv\""},
      {"\\\\server\\share\\x.flv", "/select,\"\\\\server\\share\\x.flv\""},
      {"C:\\a\"\\b.flv", ""},
      {"C:\\a\n.flv", ""},
      {"x.flv", ""},
      {"", ""},
  };
  for (const SelectCase& c : cases)
    EXPECT_EQ(ExplorerSelectParameters(c.path), c.parameters) << c.path;
}

}  // namespace
