// The texts a job writes into the status bar and the result fields.
#include "engine/status_texts.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Every formatter below ends here, so all share one rule: the whole text or an empty one.
bool FormatInto(char* out, size_t size, const char* format, ...) {
  // With no bytes at all, even clearing out[0] below would write outside the buffer.
  if (size == 0) return false;
  va_list arguments;
  va_start(arguments, format);
  int length = std::vsnprintf(out, size, format, arguments);
  va_end(arguments);
  // length leaves out the terminator, so equality is already a cut: "thread=12" gives 9 and needs
  // 10 bytes.
  if (length < 0 || static_cast<size_t>(length) >= size) {
    // The cut text could end in half a two-byte character.
    out[0] = '\0';
    return false;
  }
  return true;
}

}  // namespace

bool FormatProgressLine(char* out, size_t size, int32_t scanned, int32_t target, int32_t deleted,
                        const char* path) {
  // path is an argument, so a '%' in a file name is copied as it stands.
  return FormatInto(out, size, "カウント=%d 対象=%d 削除=%d %s", static_cast<int>(scanned),
                    static_cast<int>(target), static_cast<int>(deleted), path);
}

bool FormatSummaryLine(char* out, size_t size, int32_t scanned, int32_t target, int32_t deleted,
                       int32_t failed) {
  return FormatInto(out, size, "カウント=%d 対象=%d 削除=%d 失敗=%d", static_cast<int>(scanned),
                    static_cast<int>(target), static_cast<int>(deleted), static_cast<int>(failed));
}

bool FormatTargetResult(char* out, size_t size, int32_t target) {
  return FormatInto(out, size, "対象=%d", static_cast<int>(target));
}

bool FormatDeleteResult(char* out, size_t size, int32_t deleted) {
  return FormatInto(out, size, "削除=%d", static_cast<int>(deleted));
}

bool FormatThreadText(char* out, size_t size, int32_t runningJobs) {
  // A negative count keeps its sign: -1 gives "thread=-1".
  return FormatInto(out, size, "thread=%d", static_cast<int>(runningJobs));
}
