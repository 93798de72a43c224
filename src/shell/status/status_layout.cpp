#include "shell/status/status_layout.h"

#include "shell/messages.h"
#include "shell/scaled.h"

namespace pm {

Rect status_window_rect(const Rect& work, std::uint32_t dpi) noexcept {
  const std::int32_t w = scaled(STATUS_WIDTH, dpi);
  const std::int32_t h = scaled(STATUS_HEIGHT, dpi);
  const std::int32_t x = work.left + (work.right - work.left - w) / 2;
  const std::int32_t y = work.bottom - scaled(STATUS_BOTTOM_GAP, dpi) - h;
  return {x, y, x + w, y + h};
}

std::int32_t status_corner(std::uint32_t dpi) noexcept { return scaled(STATUS_CORNER, dpi); }

std::uint32_t status_display_ms(bool urgent) noexcept {
  return urgent ? TIMER_STATUS_URGENT_MS : TIMER_STATUS_MS;
}

ColorF status_label_color(bool urgent) noexcept {
  return urgent ? STATUS_LABEL_URGENT : STATUS_LABEL_NORMAL;
}

std::string status_gdi_text(std::string_view message) {
  std::string text(STATUS_LABEL);
  text += "     ";
  text += message;
  return text;
}

StatusGdiPaint status_gdi_paint(const Rect& client, std::string_view message,
                                const ThemeColors& theme, std::uint32_t dpi) {
  return {
      .background = theme.high_contrast ? theme.background : STATUS_GDI_BACKGROUND,
      .color = theme.high_contrast ? theme.text : STATUS_GDI_TEXT,
      .text_box = {scaled(16, dpi), client.top, client.right - scaled(10, dpi), client.bottom},
      .pixel_size = scaled(15, dpi),
      .text = status_gdi_text(message),
  };
}

}  // namespace pm
