// Status bar arithmetic: part edges, placement, pane 1's colour and origin, the bounded slots.
#include "ui/status_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks the status bar arithmetic with plain numbers and no window, then StorePaneText on memory
// the test owns. The PaneSlots fixture puts the two slots between guard rows, so a write outside
// them fails the test even if the stored text is right.
TEST(StatusParts, PaneOneIsTheLastNinetyPixels) {
  const struct {
    int32_t width;
    int32_t first;
  } cases[] = {{580, 490}, {50, -40}, {90, 0}, {0, -90}, {1264, 1174}};
  for (const auto& c : cases) {
    // Neither 7 is an expected result, so an edge left unwritten shows.
    int32_t edges[2] = {7, 7};
    ComputeStatusParts(c.width, edges);
    EXPECT_EQ(c.first, edges[0]) << c.width;
    EXPECT_EQ(-1, edges[1]) << c.width;
  }
}

TEST(StatusBarRect, LiesAlongTheBottomOfTheClientArea) {
  const ControlRect a = StatusBarRect(0, 584, 161, 23);
  EXPECT_EQ(0, a.x);
  EXPECT_EQ(138, a.y);
  EXPECT_EQ(584, a.width);
  EXPECT_EQ(23, a.height);
  // A client area lower than the bar: 20 - 23 = -3 is kept, not raised to 0. The width is the
  // difference 105 - 5, not the right edge.
  const ControlRect b = StatusBarRect(5, 105, 20, 23);
  EXPECT_EQ(5, b.x);
  EXPECT_EQ(-3, b.y);
  EXPECT_EQ(100, b.width);
}

TEST(PaneText, RedWhileAJobRunsElseBlack) {
  EXPECT_EQ(0x0000FFu, PaneTextColor(1));
  EXPECT_EQ(0x0000FFu, PaneTextColor(2));
  // The test is for not zero, so a negative count is red as well.
  EXPECT_EQ(0x0000FFu, PaneTextColor(-1));
  EXPECT_EQ(0u, PaneTextColor(0));
  const PixelPoint origin = PaneTextOrigin(494, 3);
  EXPECT_EQ(494, origin.x);
  EXPECT_EQ(5, origin.y);
}

class PaneSlots : public ::testing::Test {
 protected:
  void SetUp() override { std::memset(guarded, 'g', sizeof(guarded)); }
  // The slots sit between two guard rows, so a stray write shows.
  char (*slots())[kPathSize] { return guarded + 1; }
  void ExpectGuardsIntact() {
    for (size_t i = 0; i < kPathSize; ++i) {
      ASSERT_EQ('g', guarded[0][i]);
      ASSERT_EQ('g', guarded[3][i]);
    }
  }
  // Rows 0 and 3 are the guards, rows 1 and 2 are slots 0 and 1.
  char guarded[4][kPathSize];
};

TEST_F(PaneSlots, OnlyPaneOneIsTaken) {
  // SetUp left 'g' in every byte; cleared, slot 0 reads as an empty string.
  std::memset(slots(), 0, 2 * kPathSize);
  EXPECT_TRUE(StorePaneText(slots(), 1, "thread=1"));
  EXPECT_STREQ("thread=1", slots()[1]);
  // Pane 2 would land in the lower guard row.
  const uintptr_t ignored[] = {0, 2, 3, 0x1001, static_cast<uintptr_t>(-1)};
  for (uintptr_t pane : ignored) {
    EXPECT_FALSE(StorePaneText(slots(), pane, "other")) << pane;
  }
  EXPECT_STREQ("", slots()[0]);
  EXPECT_STREQ("thread=1", slots()[1]);
  ExpectGuardsIntact();
}

TEST_F(PaneSlots, LongTextIsCutAtACharacterBoundary) {
  const struct {
    std::string text;
    std::string stored;
  } cases[] = {
      {std::string(259, 'a'), std::string(259, 'a')},
      {std::string(300, 'b'), std::string(259, 'b')},
      // 258 bytes then "ソ" (83 5C): its two bytes would make 260, so it goes whole.
      {std::string(258, 'c') + "\x83\x5c" + "d", std::string(258, 'c')},
      {std::string(257, 'e') + "\x83\x5c" + "f", std::string(257, 'e') + "\x83\x5c"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(StorePaneText(slots(), 1, c.text.c_str()));
    // Each case overwrites the text before it, so the empty text at the end has to end the string
    // anew.
    EXPECT_EQ(c.stored, std::string(slots()[1])) << c.text.size();
    ExpectGuardsIntact();
  }
}

}  // namespace
