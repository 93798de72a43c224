/*
 * Compares the strokes palette_glyph returns for an action code, an origin and a DPI with lists
 * written out in pixels. One table goes through actions at 96 DPI, where offsets are unscaled, and
 * a second test repeats two of the glyphs at 144 to pin the rounding. Codes outside the actions
 * must give an empty list. Strokes compare as vectors, so their order and the order of their
 * points count.
 */
#include "shell/palette/palette_glyph.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "policy/action.h"

namespace pm {
namespace {

using enum GlyphShape;
using Strokes = std::vector<GlyphStroke>;

// palette_glyph takes the action as a byte, which is how a code naming no action can reach it.
std::uint8_t code(Action a) { return static_cast<std::uint8_t>(a); }

TEST(PaletteGlyph, EachActionsStrokesAt96) {
  // The origin is the one the RowParts test expects for the second row at 96 DPI, so y offsets
  // count from 58, not from 0.
  const Point o{13, 58};
  // The outline starts one pixel below the origin, at 59.
  const GlyphStroke window{Outline, {{13, 59}, {31, 73}}};
  const Strokes right_arrow{{Polyline, {{14, 66}, {29, 66}}},
                            {Polyline, {{29, 66}, {22, 59}}},
                            {Polyline, {{29, 66}, {22, 73}}}};
  // Not a mirror image of the right arrow: its head reaches 8 pixels back from the tip, 14 to 22,
  // where the right one reaches 7, 29 to 22.
  const Strokes left_arrow{{Polyline, {{29, 66}, {14, 66}}},
                           {Polyline, {{14, 66}, {22, 59}}},
                           {Polyline, {{14, 66}, {22, 73}}}};
  const Strokes field{{Outline, {{13, 61}, {31, 72}}}, {Polyline, {{18, 63}, {18, 70}}}};
  const Strokes magnifier{{Ellipse, {{13, 58}, {27, 72}}}, {Polyline, {{24, 69}, {30, 75}}}};
  const GlyphStroke minus{Polyline, {{17, 65}, {23, 65}}};
  // Crosses the minus at (20, 65), the middle of the magnifier's circle.
  const GlyphStroke plus_bar{Polyline, {{20, 62}, {20, 68}}};
  const Strokes up_arrow{{Polyline, {{22, 59}, {22, 73}}},
                         {Polyline, {{22, 59}, {16, 66}}},
                         {Polyline, {{22, 59}, {28, 66}}}};
  const Strokes down_arrow{{Polyline, {{22, 73}, {22, 59}}},
                           {Polyline, {{22, 73}, {16, 66}}},
                           {Polyline, {{22, 73}, {28, 66}}}};
  struct Case {
    Action action;
    Strokes strokes;
  };
  for (const Case& c : std::vector<Case>{
           {Action::snap_left, {window, {FilledRect, {{15, 61}, {21, 71}}}}},
           {Action::snap_right, {window, {FilledRect, {{23, 61}, {29, 71}}}}},
           {Action::maximize, {window, {Polyline, {{17, 62}, {27, 62}}}}},
           {Action::restore, {window, {Polyline, {{19, 62}, {27, 62}, {27, 68}}}}},
           {Action::minimize, {window, {Polyline, {{17, 69}, {27, 69}}}}},
           {Action::next_tab, right_arrow},
           {Action::last_tab, right_arrow},
           {Action::go_forward, right_arrow},
           {Action::previous_tab, left_arrow},
           {Action::go_back, left_arrow},
           {Action::address_bar, field},
           {Action::edit_path, field},
           {Action::find_on_page, magnifier},
           {Action::reset_zoom, magnifier},
           {Action::search_folder, magnifier},
           {Action::zoom_in, {magnifier[0], magnifier[1], minus, plus_bar}},
           {Action::zoom_out, {magnifier[0], magnifier[1], minus}},
           {Action::page_top, up_arrow},
           {Action::parent_folder, up_arrow},
           {Action::page_bottom, down_arrow},
       }) {
    // Several actions share one stroke list, so a failure has to name the action.
    EXPECT_EQ(palette_glyph(code(c.action), o, 96), c.strokes) << action_name_view(c.action);
  }
}

TEST(PaletteGlyph, ScalesEachOffsetButKeepsTheOutlinesPixel) {
  const Point o{20, 87};
  // The outline's top stays one pixel under the origin, 88, where scaling that pixel would give
  // 89. The other offsets do scale: the bottom's 15 becomes 22.5, rounds to 23 and lands on 110.
  EXPECT_EQ(palette_glyph(code(Action::maximize), o, 144),
            (Strokes{{Outline, {{20, 88}, {47, 110}}}, {Polyline, {{26, 93}, {41, 93}}}}));
  EXPECT_EQ(palette_glyph(code(Action::zoom_out), o, 144),
            (Strokes{{Ellipse, {{20, 87}, {41, 108}}},
                     {Polyline, {{37, 104}, {46, 113}}},
                     {Polyline, {{26, 98}, {35, 98}}}}));
}

TEST(PaletteGlyph, ACodeThatNamesNoActionDrawsNothing) {
  // The count serves as the first code past the actions, and 255 is the largest a byte holds.
  EXPECT_TRUE(palette_glyph(static_cast<std::uint8_t>(ACTION_COUNT), {0, 0}, 96).empty());
  EXPECT_TRUE(palette_glyph(255, {0, 0}, 96).empty());
}

}  // namespace
}  // namespace pm
