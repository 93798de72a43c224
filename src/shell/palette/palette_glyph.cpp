/*
 * Draws a palette row's glyph as a list of strokes on a small grid of 96-DPI units.
 * `palette_glyph` picks the drawing by action, and `GlyphPen` scales each grid offset, adds it to
 * the origin and collects the strokes in drawing order. Related actions share a drawing, and the
 * window and magnifier serve as bases that a further mark is laid over.
 */
#include "shell/palette/palette_glyph.h"

#include <initializer_list>
#include <utility>

#include "shell/scaled.h"

namespace pm {

namespace {

class GlyphPen {
 public:
  GlyphPen(Point origin, std::uint32_t dpi) noexcept : origin_(origin), dpi_(dpi) {}

  // Only the offset is scaled; the origin is already in pixels, and scaling it too would move the
  // glyph away from its row at higher DPI.
  [[nodiscard]] Point at(std::int32_t dx, std::int32_t dy) const noexcept {
    return {origin_.x + scaled(dx, dpi_), origin_.y + scaled(dy, dpi_)};
  }

  void lines(std::initializer_list<std::pair<std::int32_t, std::int32_t>> offsets) {
    GlyphStroke s{GlyphShape::Polyline, {}};
    for (const auto& [dx, dy] : offsets) s.points.push_back(at(dx, dy));
    strokes_.push_back(std::move(s));
  }

  void shape(GlyphShape kind, Point from, Point to) { strokes_.push_back({kind, {from, to}}); }

  void box(GlyphShape kind, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    shape(kind, at(l, t), at(r, b));
  }

  // The lens is centred on (7, 7) with radius 7, so its rim crosses the diagonal near 12. The
  // handle starts at 11, just inside the rim, and leaves no gap.
  void magnifier() {
    box(GlyphShape::Ellipse, 0, 0, 14, 14);
    lines({{11, 11}, {17, 17}});
  }

  // Callable only on an expiring pen, which makes the caller write `std::move` and marks the pen
  // as used up.
  [[nodiscard]] std::vector<GlyphStroke> take() && { return std::move(strokes_); }

 private:
  Point origin_;
  std::uint32_t dpi_;
  std::vector<GlyphStroke> strokes_;
};

}  // namespace

std::vector<GlyphStroke> palette_glyph(std::uint8_t first_action, Point origin, std::uint32_t dpi) {
  GlyphPen g(origin, dpi);
  const auto window = [&] {
    // One pixel lower at the top, whatever the DPI, so the outline's top edge clears the row.
    Point top_left = g.at(0, 0);
    top_left.y += 1;
    g.shape(GlyphShape::Outline, top_left, g.at(18, 15));
  };
  // Rejects unknown codes before the cast. The switch has no default, so an action added without a
  // case there gets an empty glyph.
  if (first_action >= ACTION_COUNT) return {};
  switch (static_cast<Action>(first_action)) {
    case Action::snap_left:
      window();
      // Columns 2 to 8 of an 18-wide outline; `snap_right` mirrors them about the middle, 9, as 10
      // to 16.
      g.box(GlyphShape::FilledRect, 2, 3, 8, 13);
      break;
    case Action::snap_right:
      window();
      g.box(GlyphShape::FilledRect, 10, 3, 16, 13);
      break;
    case Action::maximize:
      window();
      g.lines({{4, 4}, {14, 4}});
      break;
    case Action::restore:
      window();
      g.lines({{6, 4}, {14, 4}, {14, 10}});
      break;
    case Action::minimize:
      window();
      g.lines({{4, 11}, {14, 11}});
      break;
    case Action::next_tab:
    case Action::last_tab:
    case Action::go_forward:
      // The shaft, then two barbs that both start at the tip (16, 8). The other arrows are built
      // the same way from their own tips.
      g.lines({{1, 8}, {16, 8}});
      g.lines({{16, 8}, {9, 1}});
      g.lines({{16, 8}, {9, 15}});
      break;
    case Action::previous_tab:
    case Action::go_back:
      g.lines({{16, 8}, {1, 8}});
      g.lines({{1, 8}, {9, 1}});
      g.lines({{1, 8}, {9, 15}});
      break;
    case Action::address_bar:
    case Action::edit_path:
      g.box(GlyphShape::Outline, 0, 3, 18, 14);
      g.lines({{5, 5}, {5, 12}});
      break;
    case Action::find_on_page:
    case Action::reset_zoom:
    case Action::search_folder:
      g.magnifier();
      break;
    case Action::zoom_in:
      g.magnifier();
      // The bar and the upright both run from 4 to 10 and cross at (7, 7), the centre of the lens.
      g.lines({{4, 7}, {10, 7}});
      g.lines({{7, 4}, {7, 10}});
      break;
    case Action::zoom_out:
      g.magnifier();
      g.lines({{4, 7}, {10, 7}});
      break;
    case Action::page_top:
    case Action::parent_folder:
      g.lines({{9, 1}, {9, 15}});
      g.lines({{9, 1}, {3, 8}});
      g.lines({{9, 1}, {15, 8}});
      break;
    case Action::page_bottom:
      g.lines({{9, 15}, {9, 1}});
      g.lines({{9, 15}, {3, 8}});
      g.lines({{9, 15}, {15, 8}});
      break;
  }
  return std::move(g).take();
}

}  // namespace pm
