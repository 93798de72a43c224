/*
 * Feeds palette_key_response a key, its message flags and the palette's state, and checks which
 * action and row come back. The helper key() builds an unmodified first press on an active
 * palette, and with() changes a copy of it for one case. The table pins single decisions, while
 * the last test passes the returned row back as the selection, as a series of presses would. No
 * window is needed, since the answer is plain data.
 */
#include "shell/palette/palette_keys.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace pm {
namespace {

using enum PaletteKeyAction;

// In a Windows key-down message bit 30 tells that the key was already down. FLAGS leaves it clear,
// so a case is a first press unless it sets this bit itself.
constexpr std::uint32_t REPEAT = 1U << 30;
// Bits a real key-down carries besides the repeat bit: repeat count 1, a scan code, extended.
constexpr std::uint32_t FLAGS = 0x0148'0001;

struct Case {
  std::string_view name;
  PaletteKey key;
  PaletteKeyResponse response;
};

// By default there are no rows and no selection, which is -1. The fields for ctrl and for focus on
// the edit box keep PaletteKey's defaults, and the plain tab and comma cases count on both being
// false.
PaletteKey key(std::uint32_t vk, std::size_t rows = 0, int selection = -1) {
  PaletteKey k;
  k.virtual_key = vk;
  k.key_flags = FLAGS;
  k.palette_active = true;
  k.rows = rows;
  k.selection = selection;
  return k;
}

// Takes the key by value, so the change stays within one case.
PaletteKey with(PaletteKey k, auto change) {
  change(k);
  return k;
}

// A response written without a row, such as {Swallow}, still compares its row, at the default
// value. With no rows the arrows are swallowed, not passed on, and an inactive palette passes on
// even enter and escape.
TEST(PaletteKeys, TheLoopsKeysAndWhatTheyDo) {
  for (const Case& c : std::vector<Case>{
           {"up from no selection: last row", key(KEY_UP, 3, -1), {Select, 2}},
           {"down from no selection: first row", key(KEY_DOWN, 3, -1), {Select, 0}},
           {"up on the first row wraps to the last", key(KEY_UP, 3, 0), {Select, 2}},
           {"down on the last row wraps to the first", key(KEY_DOWN, 3, 2), {Select, 0}},
           {"up in the middle", key(KEY_UP, 3, 2), {Select, 1}},
           {"down in the middle", key(KEY_DOWN, 3, 1), {Select, 2}},
           {"up with one row", key(KEY_UP, 1, 0), {Select, 0}},
           {"down with one row and none selected", key(KEY_DOWN, 1, -1), {Select, 0}},
           {"up with no rows is swallowed", key(KEY_UP, 0, -1), {Swallow}},
           {"down with no rows is swallowed", key(KEY_DOWN, 0, -1), {Swallow}},
           {"enter dispatches", key(KEY_RETURN), {Dispatch}},
           {"a repeated enter is swallowed",
            with(key(KEY_RETURN), [](PaletteKey& k) { k.key_flags |= REPEAT; }),
            {Swallow}},
           {"escape closes", key(KEY_ESCAPE), {Close}},
           {"tab from the edit box to the list",
            with(key(KEY_TAB), [](PaletteKey& k) { k.focus_on_edit = true; }),
            {FocusList}},
           {"tab from anywhere else to the edit box", key(KEY_TAB), {FocusEdit}},
           {"ctrl+comma opens the options",
            with(key(KEY_OEM_COMMA), [](PaletteKey& k) { k.ctrl_down = true; }),
            {ShowOptions}},
           {"a comma alone is typed", key(KEY_OEM_COMMA), {PassOn}},
           {"a letter is typed", key('A', 3, 1), {PassOn}},
           {"ctrl with another key is the edit box's",
            with(key('A'), [](PaletteKey& k) { k.ctrl_down = true; }),
            {PassOn}},
           {"page down is the list box's own", key(0x22, 3, 0), {PassOn}},
           {"home is the edit box's own", key(0x24, 3, 0), {PassOn}},
           {"nothing is taken while the palette is not active",
            with(key(KEY_RETURN), [](PaletteKey& k) { k.palette_active = false; }),
            {PassOn}},
           {"escape while not active",
            with(key(KEY_ESCAPE), [](PaletteKey& k) { k.palette_active = false; }),
            {PassOn}},
       }) {
    EXPECT_EQ(palette_key_response(c.key), c.response) << c.name;
  }
}

// With two rows, down from no selection gives 0, 1 and then 0 again; up gives 1, 0 and then 1. One
// row is the edge case where each press lands on the same row.
TEST(PaletteKeys, UpAndDownWalkEveryRowAndComeBack) {
  for (const std::size_t rows : {1U, 2U, 7U}) {
    int selection = -1;
    for (std::size_t step = 0; step < rows; ++step) {
      const auto r = palette_key_response(key(KEY_DOWN, rows, selection));
      ASSERT_EQ(r.action, Select);
      EXPECT_EQ(r.row, static_cast<int>(step));
      selection = r.row;
    }
    EXPECT_EQ(palette_key_response(key(KEY_DOWN, rows, selection)).row, 0);
    selection = -1;
    // Counts from rows down to 1 and expects step - 1, because an unsigned step can't fall below 0
    // to end the loop.
    for (std::size_t step = rows; step > 0; --step) {
      const auto r = palette_key_response(key(KEY_UP, rows, selection));
      EXPECT_EQ(r.row, static_cast<int>(step - 1));
      selection = r.row;
    }
    EXPECT_EQ(palette_key_response(key(KEY_UP, rows, selection)).row, static_cast<int>(rows - 1));
  }
}

}  // namespace
}  // namespace pm
