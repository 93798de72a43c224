#pragma once
// The GDI drawing that the palette and the status window share: a rectangle filled with one
// colour, one line of text, each making its brush or font for the call and deleting it at once so
// nothing is kept between paints, and the curved outline of both windows.
#include "windows/win32.h"

#include <cstdint>
#include <string_view>

#include "execute/desktop.h"
#include "shell/palette/theme_colors.h"

namespace pm::win {

[[nodiscard]] inline RECT to_win_rect(const Rect& r) noexcept {
  return {r.left, r.top, r.right, r.bottom};
}
[[nodiscard]] inline Rect from_win_rect(const RECT& r) noexcept {
  return {r.left, r.top, r.right, r.bottom};
}

void fill_rect(HDC dc, const Rect& r, ColorRef color) noexcept;

// Gives a window of `width` × `height` pixels curved corners (an ellipse of `corner` pixels
// across), redrawn at once; the system owns the region once it is set.
void round_window_corners(HWND hwnd, std::int32_t width, std::int32_t height,
                          std::int32_t corner) noexcept;

// One line in the palette's face at `pixel_size` pixels, vertically centred, cut with an ellipsis
// when it does not fit; transparent, so whatever was filled below shows around the glyphs.
void draw_label(HDC dc, const Rect& box, std::string_view text, ColorRef color,
                std::int32_t pixel_size, bool semibold, bool right_aligned);

// The palette's colours as the system's high-contrast setting asks now; read anew for every paint
// so a change of scheme shows at the next one.
[[nodiscard]] ThemeColors theme_colors() noexcept;

}  // namespace pm::win
