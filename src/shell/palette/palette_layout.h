#pragma once
// Where the palette and everything inside it go, in pixels for a DPI: the window on its work
// area, its curved corners, the two children, the painted header, search field, status line and
// footer, the Options corner and the parts of one row. The palette keeps its width and loses one
// row height for each of the six rows it does not show, so the footer follows the last row.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "execute/desktop.h"

namespace pm {

inline constexpr std::size_t PALETTE_MAX_ROWS = 6;
inline constexpr std::int32_t PALETTE_ROW_HEIGHT = 44;
inline constexpr std::int32_t PALETTE_WIDTH = 580;
// With all six rows; with none it is 190.
inline constexpr std::int32_t PALETTE_FULL_HEIGHT = 454;
inline constexpr std::int32_t PALETTE_CORNER = 26;

// The texts the palette paints itself, all in this face; sizes are pixel sizes at 96 DPI.
inline constexpr std::string_view PALETTE_FONT_FACE = "Segoe UI";
inline constexpr std::string_view PALETTE_PRODUCT_NAME = "Pellmoran";  // 18, semibold
inline constexpr std::string_view PALETTE_OPTIONS = "Options";         // 14, semibold, right
inline constexpr std::string_view PALETTE_FOOTER_MODE = "Rules only";  // 14, semibold
inline constexpr std::string_view PALETTE_FOOTER_KEYS =                // 13, right
    "\u2191 \u2193   Choose       Enter   Run       Esc   Close";
inline constexpr std::int32_t PALETTE_EDIT_FONT_SIZE = 21;

// How many rows the list shows for this many rows to show: at most six.
[[nodiscard]] std::int32_t palette_visible_rows(std::size_t row_count) noexcept;

// The palette's height in 96-DPI units for this many rows.
[[nodiscard]] std::int32_t palette_height(std::size_t row_count) noexcept;

struct Size {
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// The palette's client size in pixels for this many rows.
[[nodiscard]] Size palette_size(std::size_t row_count, std::uint32_t dpi) noexcept;

// Where the palette opens on a work area: at its six-row size, centred across (left of the work
// area when that is narrower) and a third of the free height down (at the top when none is
// free).
[[nodiscard]] Rect palette_window_rect(const Rect& work, std::uint32_t dpi) noexcept;

// Width and height of the ellipse that rounds the window region's corners.
[[nodiscard]] std::int32_t palette_corner(std::uint32_t dpi) noexcept;

// The edit box, in client pixels.
[[nodiscard]] Rect palette_edit_rect(std::uint32_t dpi) noexcept;

// The list box, in client pixels, as tall as the rows it shows (six after placing, whatever
// follows).
[[nodiscard]] Rect palette_list_rect(std::size_t row_count, std::uint32_t dpi) noexcept;

// A click released at this client point (the low and high words of its lParam) opens the
// Options menu.
[[nodiscard]] bool in_options_corner(std::uint32_t x, std::uint32_t y, std::uint32_t dpi) noexcept;

// Everything the palette paints around its children, in client pixels.
struct PaletteLayout {
  Rect frame;
  Rect body;
  Rect icon;
  Rect product_name;
  Rect header;
  Rect options;
  Rect search_frame;
  Rect search_body;
  Rect magnifier;  // the ellipse
  Point magnifier_from;
  Point magnifier_to;
  std::int32_t magnifier_pen = 0;
  Rect status_line;
  Rect footer_rule;
  Rect footer_mode;
  Rect footer_keys;
  friend bool operator==(const PaletteLayout&, const PaletteLayout&) = default;
};

[[nodiscard]] PaletteLayout palette_layout(std::size_t row_count, std::uint32_t dpi) noexcept;

// The parts of one list row inside its item rectangle: the glyph's origin, the title on the
// left and the detail on the right.
struct RowLayout {
  Point glyph;
  std::int32_t glyph_pen = 0;
  Rect title;
  Rect detail;
  friend bool operator==(const RowLayout&, const RowLayout&) = default;
};

[[nodiscard]] RowLayout palette_row_layout(const Rect& item, std::uint32_t dpi) noexcept;

}  // namespace pm
