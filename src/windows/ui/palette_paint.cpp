/*
 * Draws the palette with GDI from the view state, taking positions from the shell's layout
 * functions. paint_palette covers the window around its child controls, and draw_palette_row
 * covers one item of the list. Both read view_state() and the theme colours anew on each call and
 * keep nothing between calls, so a changed state shows once the window or the list is invalidated.
 * The small drawing helpers get the DC and colour from those two.
 */
#include "windows/ui/palette_paint.h"

#include <cstddef>

#include "shell/palette/palette_glyph.h"
#include "shell/palette/palette_layout.h"
#include "shell/scaled.h"
#include "windows/ui/gdi_object.h"
#include "windows/ui/gdi_paint.h"
#include "windows/ui/view_state.h"

namespace pm::win {
namespace {

// The selections are declared after the pen and so end before it does: GDI does not delete a pen
// that is still selected into a DC.
void draw_glyph(HDC dc, std::uint8_t first_action, const RowLayout& row, ColorRef color,
                std::uint32_t dpi) {
  const Pen pen(CreatePen(PS_SOLID, row.glyph_pen, color));
  if (!pen) return;
  const Selection with_pen(dc, pen.get());
  const Selection hollow(dc, GetStockObject(NULL_BRUSH));
  for (const GlyphStroke& s : palette_glyph(first_action, row.glyph, dpi)) {
    // front() and back() of an empty vector are undefined, so a stroke without points is passed
    // over.
    if (s.points.empty()) continue;
    const Point& a = s.points.front();
    const Point& b = s.points.back();
    switch (s.shape) {
      // The line starts at the first point and the loop at the second, so a stroke of a single
      // point draws nothing.
      case GlyphShape::Polyline:
        MoveToEx(dc, a.x, a.y, nullptr);
        for (std::size_t i = 1; i < s.points.size(); ++i) LineTo(dc, s.points[i].x, s.points[i].y);
        break;
      // The outline, filled and ellipse shapes read the first and last points as opposite corners;
      // GDI leaves the right and bottom edges out.
      case GlyphShape::Outline:
        Rectangle(dc, a.x, a.y, b.x, b.y);
        break;
      case GlyphShape::FilledRect:
        fill_rect(dc, {a.x, a.y, b.x, b.y}, color);
        break;
      case GlyphShape::Ellipse:
        Ellipse(dc, a.x, a.y, b.x, b.y);
        break;
    }
  }
}

void draw_magnifier(HDC dc, const PaletteLayout& l, ColorRef color) {
  const Pen pen(CreatePen(PS_SOLID, l.magnifier_pen, color));
  if (!pen) return;
  const Selection with_pen(dc, pen.get());
  // With the null brush the ellipse is only a ring, and the search field's background stays
  // visible inside it.
  const Selection hollow(dc, GetStockObject(NULL_BRUSH));
  Ellipse(dc, l.magnifier.left, l.magnifier.top, l.magnifier.right, l.magnifier.bottom);
  MoveToEx(dc, l.magnifier_from.x, l.magnifier_from.y, nullptr);
  LineTo(dc, l.magnifier_to.x, l.magnifier_to.y);
}

}  // namespace

void paint_palette(HWND palette) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(palette, &ps);
  if (dc == nullptr) return;
  const ViewState& view = view_state();
  const std::uint32_t d = view.palette_dpi;
  const ThemeColors c = theme_colors();
  // The row count and DPI are the ones show_palette_view sizes the window with, so the footer
  // lands at the bottom of the window as it stands.
  const PaletteLayout l = palette_layout(view.rows.size(), d);
  // The window procedure answers WM_ERASEBKGND without erasing, so these fills are what replaces
  // the old pixels. The order matters: the body goes over the frame and leaves the border colour
  // where it does not reach. The search field below is built the same way.
  fill_rect(dc, l.frame, c.border);
  fill_rect(dc, l.body, c.background);
  if (view.icon != nullptr) {
    DrawIconEx(dc, l.icon.left, l.icon.top, view.icon, l.icon.right - l.icon.left,
               l.icon.bottom - l.icon.top, 0, nullptr, DI_NORMAL);
  }
  draw_label(dc, l.product_name, PALETTE_PRODUCT_NAME, c.text, scaled(18, d), true, false);
  draw_label(dc, l.header, view.header, c.muted, scaled(14, d), false, true);
  draw_label(dc, l.options, PALETTE_OPTIONS, c.accent, scaled(14, d), true, true);
  fill_rect(dc, l.search_frame, c.accent);
  fill_rect(dc, l.search_body, c.background);
  draw_magnifier(dc, l, c.muted);
  draw_label(dc, l.status_line, view.message, c.muted, scaled(13, d), false, false);
  fill_rect(dc, l.footer_rule, c.border);
  draw_label(dc, l.footer_mode, PALETTE_FOOTER_MODE, c.accent, scaled(14, d), true, false);
  draw_label(dc, l.footer_keys, PALETTE_FOOTER_KEYS, c.muted, scaled(13, d), false, true);
  EndPaint(palette, &ps);
}

void draw_palette_row(const DRAWITEMSTRUCT& item) {
  const ViewState& view = view_state();
  const std::uint32_t d = view.palette_dpi;
  const ThemeColors c = theme_colors();
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const Rect r = from_win_rect(item.rcItem);
  // Filled before anything else, so that a row losing its selection does not keep the old
  // highlight or text.
  fill_rect(item.hDC, r, selected ? c.selection : c.background);
  // An empty list still asks for its focus row, as item -1.
  if (item.itemID >= view.rows.size()) return;
  // itemID is unsigned: the -1 of an empty list arrives as 4294967295 and is turned away by the
  // check above, so the index is within the rows here.
  const PaletteRow& row = view.rows[item.itemID];
  const RowLayout parts = palette_row_layout(r, d);
  draw_glyph(item.hDC, row.first_action, parts, selected ? c.selection_text : c.accent, d);
  draw_label(item.hDC, parts.title, row.title, selected ? c.selection_text : c.text, scaled(16, d),
             selected, false);
  draw_label(item.hDC, parts.detail, row.detail, selected ? c.selection_text : c.muted,
             scaled(13, d), false, true);
}

}  // namespace pm::win
