#pragma once
// The status window: a dark strip near the bottom of the work area, "RULES" at its left in a
// colour that marks urgent messages, the message beside it, and how long it stays. Direct2D
// draws at the window's DPI and so takes its boxes in 96-DPI units; the GDI fallback takes
// pixels.
#include <cstdint>
#include <string>
#include <string_view>

#include "execute/desktop.h"
#include "shell/palette/theme_colors.h"

namespace pm {

inline constexpr std::int32_t STATUS_WIDTH = 496;
inline constexpr std::int32_t STATUS_HEIGHT = 52;
inline constexpr std::int32_t STATUS_CORNER = 26;
// Between the window's bottom edge and the work area's.
inline constexpr std::int32_t STATUS_BOTTOM_GAP = 40;

inline constexpr std::string_view STATUS_LABEL = "RULES";

// Centred across the work area (left of it when that is narrower), its bottom STATUS_BOTTOM_GAP
// above the work area's bottom.
[[nodiscard]] Rect status_window_rect(const Rect& work, std::uint32_t dpi) noexcept;

[[nodiscard]] std::int32_t status_corner(std::uint32_t dpi) noexcept;

// How long a message stays, in milliseconds.
[[nodiscard]] std::uint32_t status_display_ms(bool urgent) noexcept;

struct ColorF {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 1;
  friend bool operator==(const ColorF&, const ColorF&) = default;
};

struct RectF {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
  friend bool operator==(const RectF&, const RectF&) = default;
};

inline constexpr ColorF STATUS_BACKGROUND = {0.058F, 0.157F, 0.21F, 1.0F};
inline constexpr ColorF STATUS_LABEL_NORMAL = {0.48F, 0.94F, 0.82F, 1.0F};
inline constexpr ColorF STATUS_LABEL_URGENT = {1.0F, 0.78F, 0.5F, 1.0F};
inline constexpr ColorF STATUS_MESSAGE_COLOR = {1.0F, 1.0F, 1.0F, 1.0F};
inline constexpr RectF STATUS_LABEL_BOX = {20, 0, 82, 52};
inline constexpr RectF STATUS_MESSAGE_BOX = {87, 0, 480, 52};
inline constexpr float STATUS_LABEL_SIZE = 13;
inline constexpr float STATUS_MESSAGE_SIZE = 15;
inline constexpr std::string_view STATUS_FONT_FAMILY = "Segoe UI";
inline constexpr std::string_view STATUS_FONT_LOCALE = "en-US";
inline constexpr std::uint32_t STATUS_FONT_WEIGHT = 600;

[[nodiscard]] ColorF status_label_color(bool urgent) noexcept;

// What the GDI fallback paints: the whole client area in `background`, then `text` in `color`
// at `pixel_size`, semibold, left-aligned in `text_box`.
struct StatusGdiPaint {
  ColorRef background = 0;
  ColorRef color = 0;
  Rect text_box;
  std::int32_t pixel_size = 0;
  std::string text;
  friend bool operator==(const StatusGdiPaint&, const StatusGdiPaint&) = default;
};

inline constexpr ColorRef STATUS_GDI_BACKGROUND = 0x3A2B10;
inline constexpr ColorRef STATUS_GDI_TEXT = 0xFFFFFF;

// The label and the message on one line, five blanks apart; an empty message leaves the label
// and its blanks.
[[nodiscard]] std::string status_gdi_text(std::string_view message);

[[nodiscard]] StatusGdiPaint status_gdi_paint(const Rect& client, std::string_view message,
                                              const ThemeColors& theme, std::uint32_t dpi);

}  // namespace pm
