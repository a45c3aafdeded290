// Which reparse points are links.
#include "file_layer/link_rule.h"

bool IsLinkReparseTag(uint32_t tag) {
  const uint32_t kNameSurrogateBit = 0x20000000;  // what IsReparseTagNameSurrogate tests
  return tag == 0 || (tag & kNameSurrogateBit) != 0;
}
