/*
 * Computes the palette's geometry from fixed 96-DPI coordinates, scaled to pixels at the end. The
 * row count enters through `palette_visible_rows`, capped at six; the rows missing from six
 * shorten the window and lift the footer by the same amount, so the two must change together. The
 * window is placed at its six-row size.
 */
#include "shell/palette/palette_layout.h"

#include <algorithm>

#include "shell/scaled.h"

namespace pm {

namespace {

[[nodiscard]] Rect scaled_rect(std::int32_t left, std::int32_t top, std::int32_t right,
                               std::int32_t bottom, std::uint32_t dpi) noexcept {
  return {scaled(left, dpi), scaled(top, dpi), scaled(right, dpi), scaled(bottom, dpi)};
}

// Never negative, because the visible count is capped at the same maximum.
[[nodiscard]] std::int32_t missing_rows(std::size_t row_count) noexcept {
  return static_cast<std::int32_t>(PALETTE_MAX_ROWS) - palette_visible_rows(row_count);
}

}  // namespace

std::int32_t palette_visible_rows(std::size_t row_count) noexcept {
  return static_cast<std::int32_t>(std::min(row_count, PALETTE_MAX_ROWS));
}

std::int32_t palette_height(std::size_t row_count) noexcept {
  // With 2 rows, four are missing: 454 - 4 * 44 = 278.
  return PALETTE_FULL_HEIGHT - PALETTE_ROW_HEIGHT * missing_rows(row_count);
}

Size palette_size(std::size_t row_count, std::uint32_t dpi) noexcept {
  return {scaled(PALETTE_WIDTH, dpi), scaled(palette_height(row_count), dpi)};
}

Rect palette_window_rect(const Rect& work, std::uint32_t dpi) noexcept {
  const Size size = palette_size(PALETTE_MAX_ROWS, dpi);
  const std::int32_t x = work.left + (work.right - work.left - size.width) / 2;
  // At 96 DPI on a 1920 by 1040 work area, x is (1920 - 580) / 2 = 670 and y is 586 / 3 = 195.
  // Clamping the free height to 0 keeps the top edge on the work area.
  const std::int32_t y = work.top + std::max(0, work.bottom - work.top - size.height) / 3;
  return {x, y, x + size.width, y + size.height};
}

std::int32_t palette_corner(std::uint32_t dpi) noexcept { return scaled(PALETTE_CORNER, dpi); }

Rect palette_edit_rect(std::uint32_t dpi) noexcept {
  const std::int32_t left = scaled(68, dpi);
  const std::int32_t top = scaled(65, dpi);
  return {left, top, left + scaled(478, dpi), top + scaled(30, dpi)};
}

// The row height is scaled first and then multiplied, so the list is a whole number of pixel rows
// high and shows no partial row.
Rect palette_list_rect(std::size_t row_count, std::uint32_t dpi) noexcept {
  const std::int32_t left = scaled(18, dpi);
  const std::int32_t top = scaled(136, dpi);
  return {left, top, left + scaled(544, dpi),
          top + palette_visible_rows(row_count) * scaled(PALETTE_ROW_HEIGHT, dpi)};
}

// Reaches a little beyond the painted word, which starts at 486 and ends at 46 down, and has no
// right limit.
bool in_options_corner(std::uint32_t x, std::uint32_t y, std::uint32_t dpi) noexcept {
  return x >= static_cast<std::uint32_t>(scaled(482, dpi)) &&
         y < static_cast<std::uint32_t>(scaled(53, dpi));
}

PaletteLayout palette_layout(std::size_t row_count, std::uint32_t dpi) noexcept {
  const std::int32_t h = palette_height(row_count);
  // Kept in 96-DPI units and subtracted before scaling. With 4 rows it is 88: the frame ends at
  // 366 instead of 454 and the footer rule starts at 320 instead of 408. With no rows the rule is
  // at 144, still below the status line's end at 136.
  const std::int32_t lift = PALETTE_ROW_HEIGHT * missing_rows(row_count);
  PaletteLayout l;
  l.frame = scaled_rect(0, 0, PALETTE_WIDTH, h, dpi);
  l.body = scaled_rect(1, 1, PALETTE_WIDTH - 1, h - 1, dpi);
  // The side is scaled on its own and added to both corners, so rounding cannot make the icon
  // other than square.
  l.icon = {scaled(21, dpi), scaled(16, dpi), scaled(21, dpi) + scaled(25, dpi),
            scaled(16, dpi) + scaled(25, dpi)};
  l.product_name = scaled_rect(56, 10, 195, 46, dpi);
  l.header = scaled_rect(182, 10, 480, 46, dpi);
  l.options = scaled_rect(486, 10, 558, 46, dpi);
  l.search_frame = scaled_rect(20, 54, 560, 104, dpi);
  l.search_body = scaled_rect(21, 55, 559, 103, dpi);
  l.magnifier = scaled_rect(37, 70, 52, 85, dpi);
  l.magnifier_from = {scaled(50, dpi), scaled(83, dpi)};
  l.magnifier_to = {scaled(56, dpi), scaled(89, dpi)};
  l.magnifier_pen = scaled(2, dpi);
  l.status_line = scaled_rect(23, 105, 558, 136, dpi);
  l.footer_rule = scaled_rect(1, 408 - lift, 579, 409 - lift, dpi);
  l.footer_mode = scaled_rect(22, 409 - lift, 151, 453 - lift, dpi);
  l.footer_keys = scaled_rect(120, 409 - lift, 558, 453 - lift, dpi);
  return l;
}

RowLayout palette_row_layout(const Rect& item, std::uint32_t dpi) noexcept {
  const std::int32_t inset = scaled(13, dpi);
  RowLayout r;
  // The glyph starts 8 units above the row's middle: 14 down in a 44-high row.
  r.glyph = {item.left + inset, (item.top + item.bottom) / 2 - scaled(8, dpi)};
  r.glyph_pen = scaled(2, dpi);
  // The title stops one unit before the detail begins, 171 against 170, so the two texts do not
  // overlap.
  r.title = {item.left + scaled(46, dpi), item.top, item.right - inset - scaled(171, dpi),
             item.bottom};
  r.detail = {item.right - inset - scaled(170, dpi), item.top, item.right - inset, item.bottom};
  return r;
}

}  // namespace pm
