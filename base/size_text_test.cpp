// The size texts both windows show.
#include "base/size_text.h"

#include <gtest/gtest.h>

namespace {

// Feeds SizeText values near the unit limits: kilobytes are cut (999999 gives 999 KB), megabytes
// rounded (207967169 gives 208.0 MB), and gigabytes keep growing since no larger unit follows.
TEST(SizeText, EachUnitAndItsEdges) {
  struct Case {
    uint64_t bytes;
    const char* text;
  };
  const Case cases[] = {
      {0, "0 B"},
      {999, "999 B"},
      {1000, "1 KB"},
      {950000, "950 KB"},
      {999999, "999 KB"},
      {1000000, "1.0 MB"},
      {12345678, "12.3 MB"},
      {207967169, "208.0 MB"},
      {1000000000, "1.0 GB"},
      {3300000000ull, "3.3 GB"},
      {12000000000000ull, "12000.0 GB"},
  };
  for (const Case& test : cases) EXPECT_EQ(SizeText(test.bytes), test.text) << test.bytes;
}

}  // namespace
