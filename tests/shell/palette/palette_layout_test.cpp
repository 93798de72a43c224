/*
 * Pins the palette's geometry in pixels, from the scaling of one length up to the rectangles of
 * the window, its children, its painted items and the parts of a row. The lengths are laid out for
 * 96 DPI and scaled by dpi / 96, with halves rounded up. The height depends on the row count up to
 * six, so the expected values come in families that differ by 44 for a row at 96 DPI. Changing one
 * length moves the expected numbers in several tests.
 */
#include "shell/palette/palette_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "shell/scaled.h"

namespace pm {
namespace {

// Computes dip * dpi / 96: 13 at 168 is 22.75 and becomes 23, 580 at 120 is exactly 725. A DPI
// under 96, zero included, counts as 96, so no length gets smaller than it was given.
TEST(Scaled, RoundsHalvesUpAndNeverShrinks) {
  struct Case {
    std::int32_t dip;
    std::uint32_t dpi;
    std::int32_t px;
  };
  for (const Case& c : std::vector<Case>{
           {580, 96, 580},
           {580, 120, 725},
           {580, 144, 870},
           {454, 144, 681},
           {26, 144, 39},
           {44, 120, 55},
           {44, 144, 66},
           {44, 192, 88},
           {1, 144, 2},  // 1.5 rounds up
           {1, 120, 1},  // 1.25 rounds down
           {3, 120, 4},
           {2, 144, 3},
           {13, 168, 23},
           {0, 144, 0},
           {580, 72, 580},  // a DPI below 96 draws as at 96
           {580, 0, 580},
           {100000, 480, 500000},
       }) {
    EXPECT_EQ(scaled(c.dip, c.dpi), c.px) << c.dip << " at " << c.dpi;
  }
}

TEST(Scaled, LaysOutForTheMonitorsReportedDpiOr96) {
  // A monitor that reports no DPI, zero or less than 96 is laid out at 96.
  EXPECT_EQ(layout_dpi(std::nullopt), 96U);
  EXPECT_EQ(layout_dpi(0U), 96U);
  EXPECT_EQ(layout_dpi(72U), 96U);
  EXPECT_EQ(layout_dpi(96U), 96U);
  EXPECT_EQ(layout_dpi(144U), 144U);
  EXPECT_EQ(palette_size(6, layout_dpi(144U)), (Size{870, 681}));
}

// At 96 DPI the height is 190 plus 44 for each shown row: five rows give 190 + 220 = 410, six give
// 454, and twelve stay at 454. At 120 the 454 becomes 567.5 and rounds up to 568.
TEST(PaletteLayout, HeightFollowsTheShownRows) {
  struct Case {
    std::size_t rows;
    std::uint32_t dpi;
    Size size;
    std::int32_t visible;
  };
  for (const Case& c : std::vector<Case>{
           {0, 96, {580, 190}, 0},
           {1, 96, {580, 234}, 1},
           {5, 96, {580, 410}, 5},
           {6, 96, {580, 454}, 6},
           {12, 96, {580, 454}, 6},  // the list scrolls
           {6, 120, {725, 568}, 6},
           {6, 144, {870, 681}, 6},
           {0, 144, {870, 285}, 0},
           {3, 144, {870, 483}, 3},
       }) {
    EXPECT_EQ(palette_size(c.rows, c.dpi), c.size) << c.rows << " rows at " << c.dpi;
    EXPECT_EQ(palette_visible_rows(c.rows), c.visible) << c.rows;
  }
}

// Left is half the spare width and top a third of the spare height: (1920 - 580) / 2 = 670 and
// (1040 - 454) / 3 = 195. Both are added to the work area's own corner, which may be negative or
// below a taskbar. A negative spare width still halves, towards zero: (401 - 580) / 2 = -89, so
// left is 100 - 89 = 11. A negative spare height counts as zero.
TEST(PaletteLayout, OpensCentredAThirdDownAtItsSixRowSize) {
  struct Case {
    std::string_view name;
    Rect work;
    std::uint32_t dpi;
    Rect window;
  };
  for (const Case& c : std::vector<Case>{
           {"full HD", {0, 0, 1920, 1040}, 96, {670, 195, 1250, 649}},
           {"full HD at 120", {0, 0, 2400, 1300}, 120, {837, 244, 1562, 812}},
           {"at 144", {0, 0, 2880, 1560}, 144, {1005, 293, 1875, 974}},
           {"a monitor left of the primary", {-1920, 0, 0, 1040}, 96, {-1250, 195, -670, 649}},
           {"a taskbar on top", {0, 40, 1920, 1080}, 96, {670, 235, 1250, 689}},
           // Narrower than the palette: it overhangs on both sides; lower: it keeps the top.
           {"too small", {100, 50, 501, 400}, 96, {11, 50, 591, 504}},
           {"too small at 144", {0, 0, 800, 600}, 144, {-35, 0, 835, 681}},
       }) {
    EXPECT_EQ(palette_window_rect(c.work, c.dpi), c.window) << c.name;
  }
}

// The edges scale one by one: the edit box's right edge, 546, is 682.5 at 120 and becomes 683. The
// list starts at 136 and grows by 44 a row, to 224 for two rows and 400 for six, where it stops.
TEST(PaletteLayout, ChildrenAndCornerAtEachDpi) {
  struct Case {
    std::uint32_t dpi;
    std::int32_t corner;
    Rect edit;
    Rect list_six;
    Rect list_two;
  };
  for (const Case& c : std::vector<Case>{
           {96, 26, {68, 65, 546, 95}, {18, 136, 562, 400}, {18, 136, 562, 224}},
           {120, 33, {85, 81, 683, 119}, {23, 170, 703, 500}, {23, 170, 703, 280}},
           {144, 39, {102, 98, 819, 143}, {27, 204, 843, 600}, {27, 204, 843, 336}},
       }) {
    EXPECT_EQ(palette_corner(c.dpi), c.corner) << c.dpi;
    EXPECT_EQ(palette_edit_rect(c.dpi), c.edit) << c.dpi;
    EXPECT_EQ(palette_list_rect(6, c.dpi), c.list_six) << c.dpi;
    EXPECT_EQ(palette_list_rect(12, c.dpi), c.list_six) << c.dpi;
    EXPECT_EQ(palette_list_rect(2, c.dpi), c.list_two) << c.dpi;
  }
}

// The corner starts at x 482, included, and ends before y 53. At 144 DPI these become 723 and
// 79.5, rounded up to 80, so y 79 is inside and 80 outside. There is no limit on the right.
TEST(PaletteLayout, TheOptionsCornerTakesOnlyItsOwnClicks) {
  struct Case {
    std::uint32_t x, y, dpi;
    bool options;
  };
  for (const Case& c : std::vector<Case>{
           {482, 0, 96, true},
           {482, 52, 96, true},
           {579, 10, 96, true},
           {481, 10, 96, false},
           {482, 53, 96, false},
           {100, 20, 96, false},
           {500, 300, 96, false},
           {723, 79, 144, true},
           {722, 79, 144, false},
           {723, 80, 144, false},
           {65535, 0, 96, true},  // dragged right off the window: the low word as sent
       }) {
    EXPECT_EQ(in_options_corner(c.x, c.y, c.dpi), c.options) << c.x << "," << c.y << " @" << c.dpi;
  }
}

// Some text boxes overlap: product_name runs to 195 while header starts at 182, and footer_mode
// runs to 151 while footer_keys starts at 120. Code that uses them can't treat them as separate
// columns.
TEST(PaletteLayout, PaintedItemsAtSixRows) {
  PaletteLayout expected;
  expected.frame = {0, 0, 580, 454};
  expected.body = {1, 1, 579, 453};
  expected.icon = {21, 16, 46, 41};
  expected.product_name = {56, 10, 195, 46};
  expected.header = {182, 10, 480, 46};
  expected.options = {486, 10, 558, 46};
  expected.search_frame = {20, 54, 560, 104};
  expected.search_body = {21, 55, 559, 103};
  expected.magnifier = {37, 70, 52, 85};
  expected.magnifier_from = {50, 83};
  expected.magnifier_to = {56, 89};
  expected.magnifier_pen = 2;
  expected.status_line = {23, 105, 558, 136};
  expected.footer_rule = {1, 408, 579, 409};
  expected.footer_mode = {22, 409, 151, 453};
  expected.footer_keys = {120, 409, 558, 453};
  EXPECT_EQ(palette_layout(6, 96), expected);
  // Twenty rows give the same layout as six, since the rest scroll inside the list.
  EXPECT_EQ(palette_layout(20, 96), expected);
}

// The footer rule lies at 144 plus 44 for each shown row: 232 for two rows, 408 for six. At 144
// DPI its edges 144 and 145 become 216 and 218, so the line is two pixels thick. The body's left
// edge rounds from 1.5 to 2 and its right from 868.5 to 869, which leaves a border of two pixels
// on the left and one on the right.
TEST(PaletteLayout, TheFooterFollowsTheLastRow) {
  struct Case {
    std::size_t rows;
    std::uint32_t dpi;
    Rect frame, body, rule, mode, keys;
  };
  for (const Case& c : std::vector<Case>{
           {0,
            96,
            {0, 0, 580, 190},
            {1, 1, 579, 189},
            {1, 144, 579, 145},
            {22, 145, 151, 189},
            {120, 145, 558, 189}},
           {2,
            96,
            {0, 0, 580, 278},
            {1, 1, 579, 277},
            {1, 232, 579, 233},
            {22, 233, 151, 277},
            {120, 233, 558, 277}},
           {0,
            144,
            {0, 0, 870, 285},
            {2, 2, 869, 284},
            {2, 216, 869, 218},
            {33, 218, 227, 284},
            {180, 218, 837, 284}},
           {6,
            144,
            {0, 0, 870, 681},
            {2, 2, 869, 680},
            {2, 612, 869, 614},
            {33, 614, 227, 680},
            {180, 614, 837, 680}},
       }) {
    const PaletteLayout l = palette_layout(c.rows, c.dpi);
    EXPECT_EQ(l.frame, c.frame) << c.rows << " rows at " << c.dpi;
    EXPECT_EQ(l.body, c.body) << c.rows << " rows at " << c.dpi;
    EXPECT_EQ(l.footer_rule, c.rule) << c.rows << " rows at " << c.dpi;
    EXPECT_EQ(l.footer_mode, c.mode) << c.rows << " rows at " << c.dpi;
    EXPECT_EQ(l.footer_keys, c.keys) << c.rows << " rows at " << c.dpi;
  }
}

TEST(PaletteLayout, HeaderItemsAt144ScaleEachLengthOnItsOwn) {
  const PaletteLayout l = palette_layout(6, 144);
  EXPECT_EQ(l.icon, (Rect{32, 24, 70, 62}));  // 21 and 25 scaled apart: 32 + 38, not 69
  EXPECT_EQ(l.product_name, (Rect{84, 15, 293, 69}));
  EXPECT_EQ(l.header, (Rect{273, 15, 720, 69}));
  EXPECT_EQ(l.options, (Rect{729, 15, 837, 69}));
  EXPECT_EQ(l.search_frame, (Rect{30, 81, 840, 156}));
  EXPECT_EQ(l.search_body, (Rect{32, 83, 839, 155}));
  // Unlike the icon, this box has its edges scaled one by one: 37 gives 56 and 52 gives 78, so it
  // is 22 wide and 23 high, while the icon keeps a square of 38.
  EXPECT_EQ(l.magnifier, (Rect{56, 105, 78, 128}));
  EXPECT_EQ(l.magnifier_from, (Point{75, 125}));
  EXPECT_EQ(l.magnifier_to, (Point{84, 134}));
  EXPECT_EQ(l.magnifier_pen, 3);
  EXPECT_EQ(l.status_line, (Rect{35, 158, 837, 204}));
}

// The detail is placed from the item's right edge, 13 in and 170 wide: 544 gives 531 and 361, and
// the title ends one unit before that. The glyph's y fits a box of 16 centred in the row: at 120
// DPI the box is 20, (55 - 20) / 2 is 17, and 55 + 17 = 72, where scaling the offset 14 would give
// 73.
TEST(PaletteLayout, RowParts) {
  struct Case {
    // Widths match the list in the test of the children: 562 - 18 = 544 at 96 DPI, 816 at 144 and
    // 680 at 120.
    Rect item;
    std::uint32_t dpi;
    RowLayout row;
  };
  for (const Case& c : std::vector<Case>{
           {{0, 0, 544, 44}, 96, {{13, 14}, 2, {46, 0, 360, 44}, {361, 0, 531, 44}}},
           {{0, 44, 544, 88}, 96, {{13, 58}, 2, {46, 44, 360, 88}, {361, 44, 531, 88}}},
           // A list narrowed by its scroll bar keeps the detail at its right edge.
           {{0, 0, 527, 44}, 96, {{13, 14}, 2, {46, 0, 343, 44}, {344, 0, 514, 44}}},
           {{0, 66, 816, 132}, 144, {{20, 87}, 3, {69, 66, 539, 132}, {541, 66, 796, 132}}},
           {{0, 55, 680, 110}, 120, {{16, 72}, 3, {58, 55, 450, 110}, {451, 55, 664, 110}}},
       }) {
    EXPECT_EQ(palette_row_layout(c.item, c.dpi), c.row) << c.item.top << " at " << c.dpi;
  }
}

}  // namespace
}  // namespace pm
