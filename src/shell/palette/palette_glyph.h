#pragma once
// The small line drawing at the left of each palette row, chosen by the rule's first action:
// a window outline with a mark for the window actions, arrows for tab, history and folder
// moves, a field with a caret, a magnifier. Pure geometry in pixels, so painting only walks the
// strokes with the glyph colour's pen.
#include <cstdint>
#include <vector>

#include "execute/desktop.h"
#include "policy/action.h"

namespace pm {

enum class GlyphShape : std::uint8_t {
  Polyline,    // the points joined in order
  Outline,     // a rectangle's outline, from the first point to the second
  FilledRect,  // a rectangle filled with the glyph colour
  Ellipse,     // an ellipse's outline inside the rectangle of the two points
};

struct GlyphStroke {
  GlyphShape shape = GlyphShape::Polyline;
  std::vector<Point> points;
  friend bool operator==(const GlyphStroke&, const GlyphStroke&) = default;
};

// The strokes of the glyph for `first_action` (an Action code) with its origin at `origin`;
// none for a code that names no action.
[[nodiscard]] std::vector<GlyphStroke> palette_glyph(std::uint8_t first_action, Point origin,
                                                     std::uint32_t dpi);

}  // namespace pm
