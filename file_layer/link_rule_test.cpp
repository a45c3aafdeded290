// Which reparse points every walk takes for links.
#include "file_layer/link_rule.h"

#include <gtest/gtest.h>

namespace {

TEST(IsLinkReparseTag, NameSurrogatesAreLinks) {
  const struct {
    uint32_t tag;
    bool link;
  } cases[] = {
      {0xA0000003u, true},   // mount point (junction)
      {0xA000000Cu, true},   // symbolic link
      {0xA000001Du, true},   // a Linux symbolic link as the platform shows it
      {0x0u, true},          // no valid tag: refused
      {0x9000001Au, false},  // a cloud-synced folder
      {0x80000017u, false},  // a file kept by the system's file filter
      {0x8000001Bu, false},  // app execution alias
  };
  for (const auto& c : cases) EXPECT_EQ(c.link, IsLinkReparseTag(c.tag)) << std::hex << c.tag;
}

}  // namespace
