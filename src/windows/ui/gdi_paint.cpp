#include "windows/ui/gdi_paint.h"

#include <string>

#include "base/wide.h"
#include "shell/palette/palette_layout.h"
#include "windows/ui/gdi_object.h"

namespace pm::win {

void fill_rect(HDC dc, const Rect& r, ColorRef color) noexcept {
  const Brush brush(CreateSolidBrush(color));
  if (!brush) return;
  const RECT area = to_win_rect(r);
  FillRect(dc, &area, brush.get());
}

void round_window_corners(HWND hwnd, std::int32_t width, std::int32_t height,
                          std::int32_t corner) noexcept {
  // Windows leaves the right and bottom edge out of such a region, hence the 1 added: a width of
  // 600 needs a right edge of 601.
  Region region(CreateRoundRectRgn(0, 0, width + 1, height + 1, corner, corner));
  // Ownership passes only on success; after a failure the Region still deletes its handle.
  if (region && SetWindowRgn(hwnd, region.get(), TRUE) != 0) (void)region.release();
}

void draw_label(HDC dc, const Rect& box, std::string_view text, ColorRef color,
                std::int32_t pixel_size, bool semibold, bool right_aligned) {
  static const std::wstring face = to_wide(PALETTE_FONT_FACE);
  // A negative height asks for the character height, without the internal leading; a positive one
  // would mean the cell height.
  const Font font(CreateFontW(-pixel_size, 0, 0, 0, semibold ? FW_SEMIBOLD : FW_NORMAL, FALSE,
                              FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, 0, face.c_str()));
  if (!font) return;
  // Declared after the font, so it is undone first and the font is no longer selected when
  // deleted.
  const Selection selected(dc, font.get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, color);
  std::wstring wide = to_wide(text);
  RECT area = to_win_rect(box);
  UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  if (right_aligned) format |= DT_RIGHT;
  DrawTextW(dc, wide.data(), static_cast<int>(wide.size()), &area, format);
}

ThemeColors theme_colors() noexcept {
  HIGHCONTRASTW contrast{};
  contrast.cbSize = sizeof contrast;
  std::uint32_t flags = 0;
  if (SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) != FALSE) {
    flags = contrast.dwFlags;
  }
  return choose_theme_colors(flags, {
                                        .window = GetSysColor(COLOR_WINDOW),
                                        .window_text = GetSysColor(COLOR_WINDOWTEXT),
                                        .highlight = GetSysColor(COLOR_HIGHLIGHT),
                                        .highlight_text = GetSysColor(COLOR_HIGHLIGHTTEXT),
                                    });
}

}  // namespace pm::win
