// The font of every control: the message-box font, as the other tools' windows use it too.
#include "ui/ui_font.h"

#include <cstddef>

namespace {

// The message-box font's metrics as older systems know them: without the padded border width.
constexpr UINT kMetricsSize = offsetof(NONCLIENTMETRICSA, iPaddedBorderWidth);
static_assert(kMetricsSize == 340, "NONCLIENTMETRICSA without its last field");

}  // namespace

HFONT CreateUiFont() {
  NONCLIENTMETRICSA metrics = {};
  metrics.cbSize = kMetricsSize;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, kMetricsSize, &metrics, 0);
  return CreateFontIndirectA(&metrics.lfMessageFont);
}
