#pragma once
// The one fixed key chord of each browser and folder action. The rulebook's hotkey form and the
// chord sender both read this table, so the keys a rule names and the keys sent cannot disagree.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "policy/action.h"
#include "policy/family.h"

namespace pm {

inline constexpr std::size_t MAX_CHORD_KEYS = 3;

// Key names in the order in which the keys go down. Names are compared byte for byte.
struct ChordKeys {
  std::array<std::string_view, MAX_CHORD_KEYS> names{};
  std::uint8_t count = 0;

  [[nodiscard]] constexpr std::span<const std::string_view> keys() const noexcept {
    return {names.data(), count};
  }
};

// Indexed by action code; the window actions (0 to 4) have no chord and hold an empty entry.
inline constexpr std::array<ChordKeys, ACTION_COUNT> ACTION_CHORDS = {{
    {},                             // snap_left
    {},                             // snap_right
    {},                             // maximize
    {},                             // restore
    {},                             // minimize
    {{"Ctrl", "Tab"}, 2},           // next_tab
    {{"Ctrl", "Shift", "Tab"}, 3},  // previous_tab
    {{"Ctrl", "9"}, 2},             // last_tab
    {{"Ctrl", "L"}, 2},             // address_bar
    {{"Ctrl", "F"}, 2},             // find_on_page
    {{"Ctrl", "Plus"}, 2},          // zoom_in
    {{"Ctrl", "Minus"}, 2},         // zoom_out
    {{"Ctrl", "0"}, 2},             // reset_zoom
    {{"Ctrl", "Home"}, 2},          // page_top
    {{"Ctrl", "End"}, 2},           // page_bottom
    {{"Alt", "Up"}, 2},             // parent_folder
    {{"Alt", "Left"}, 2},           // go_back
    {{"Alt", "Right"}, 2},          // go_forward
    {{"Ctrl", "E"}, 2},             // search_folder
    {{"Ctrl", "L"}, 2},             // edit_path (told apart from address_bar by the application)
}};

// The key names of a chord action; empty for a window action or a code outside the table.
[[nodiscard]] constexpr std::span<const std::string_view> action_chord(Action a) noexcept {
  if (!is_valid_action(a)) return {};
  return ACTION_CHORDS[static_cast<std::size_t>(a)].keys();
}

}  // namespace pm
