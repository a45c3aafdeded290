// A file size as the windows show it, in the units of 1000 that file managers use.
#include "base/size_text.h"

#include <cstdio>

namespace {

constexpr uint64_t kKilobyte = 1000;
constexpr uint64_t kMegabyte = 1000 * kKilobyte;
constexpr uint64_t kGigabyte = 1000 * kMegabyte;

}  // namespace

std::string SizeText(uint64_t bytes) {
  char text[32];
  if (bytes >= kGigabyte) {
    std::snprintf(text, sizeof text, "%.1f GB", double(bytes) / double(kGigabyte));
  } else if (bytes >= kMegabyte) {
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / double(kMegabyte));
  } else if (bytes >= kKilobyte) {
    std::snprintf(text, sizeof text, "%llu KB", static_cast<unsigned long long>(bytes / kKilobyte));
  } else {
    std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
  }
  return text;
}
