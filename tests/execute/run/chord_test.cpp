/*
 * Checks how an action becomes keyboard events and when the state observed beforehand forbids it,
 * with no desktop, clock or worker involved. Expected event lists are written out by hand and
 * compared whole, so a wrong order, a missing release or a wrong extended flag fails the row.
 * Actions without a chord and key names that are not exact must give an empty result. The refusal
 * texts are checked against observations filled in by hand, each differing in the few fields that
 * its rows depend on.
 */
#include "execute/run/chord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pm {
namespace {

using enum Action;

// An action without a chord gives an empty list, so a row that expects events fails in the
// comparison instead of reading an empty optional. The events are copied out because the chord is
// local to this function.
std::vector<KeyEvent> events_of(Action a) {
  const auto chord = chord_events(a);
  if (!chord) return {};
  return {chord->all().begin(), chord->all().end()};
}

// The extended flag is off unless a row asks for it; the rows for Home, End and the arrow keys do.
KeyEvent down(std::uint16_t vk, bool extended = false) { return {vk, extended, false}; }
KeyEvent up(std::uint16_t vk, bool extended = false) { return {vk, extended, true}; }

TEST(ChordEvents, PressesInOrderThenReleasesInReverse) {
  struct Case {
    Action action;
    std::vector<KeyEvent> events;
  };
  // Each row spells out Case because a loop over a braced list needs elements of one known type.
  for (const Case& c : {
           Case{next_tab, {down(17), down(9), up(9), up(17)}},
           Case{previous_tab, {down(17), down(16), down(9), up(9), up(16), up(17)}},
           Case{page_top, {down(17), down(36, true), up(36, true), up(17)}},
           Case{page_bottom, {down(17), down(35, true), up(35, true), up(17)}},
           Case{go_back, {down(18), down(37, true), up(37, true), up(18)}},
           Case{go_forward, {down(18), down(39, true), up(39, true), up(18)}},
           Case{parent_folder, {down(18), down(38, true), up(38, true), up(18)}},
           Case{zoom_in, {down(17), down(187), up(187), up(17)}},
           Case{zoom_out, {down(17), down(189), up(189), up(17)}},
           Case{last_tab, {down(17), down(57), up(57), up(17)}},
           Case{reset_zoom, {down(17), down(48), up(48), up(17)}},
           Case{address_bar, {down(17), down(76), up(76), up(17)}},
           Case{edit_path, {down(17), down(76), up(76), up(17)}},
           Case{find_on_page, {down(17), down(70), up(70), up(17)}},
           Case{search_folder, {down(17), down(69), up(69), up(17)}},
       }) {
    EXPECT_EQ(events_of(c.action), c.events) << action_name_view(c.action);
  }
  // chord_keys() holds each key once, in press order and without releases: three keys here,
  // against six events in all(). The assertion stops the test before an empty result is read.
  const auto chord = chord_events(previous_tab);
  ASSERT_TRUE(chord.has_value());
  EXPECT_EQ(std::vector<std::uint16_t>(chord->chord_keys().begin(), chord->chord_keys().end()),
            (std::vector<std::uint16_t>{17, 16, 9}));
}

TEST(ChordEvents, WindowActionsHaveNone) {
  for (Action a : {snap_left, snap_right, maximize, restore, minimize}) {
    EXPECT_FALSE(chord_events(a).has_value()) << action_name_view(a);
  }
  // A value that comes from a cast instead of a named action must also give an empty result.
  EXPECT_FALSE(chord_events(static_cast<Action>(20)).has_value());
}

TEST(KeyCode, ExactNamesOnly) {
  EXPECT_EQ(key_code("Home")->virtual_key, 36);
  EXPECT_TRUE(key_code("Home")->extended);
  EXPECT_FALSE(key_code("Tab")->extended);
  // Near misses: wrong case, a trailing space, an empty name and keys that the lookup does not
  // know.
  for (std::string_view name : {"ctrl", "CTRL", "Win", "", "Ctrl ", "l", "F1"}) {
    EXPECT_FALSE(key_code(name).has_value()) << name;
  }
}

TEST(BlockedReason, ByActionOnTheObservationBefore) {
  Observation tabs;
  tabs.tab = 0;
  tabs.tabs = 2;
  Observation one_tab = tabs;
  one_tab.tabs = 1;
  // Five tabs but none selected: a count alone must not be enough for the tab actions.
  Observation no_tab;
  no_tab.tabs = 5;
  // A folder is set as well, so the refusal of search_folder can only come from the editing and
  // not from a missing folder.
  Observation editing;
  editing.editable = true;
  editing.folder = 7;
  Observation folder;
  folder.folder = 7;
  // No tab is set here either, so the next_tab row also shows that the protected field is reported
  // ahead of the missing tab selection. The maximize row shows that it stops actions without a
  // chord too.
  Observation unsafe;
  unsafe.unsafe_focus = true;
  const Observation nothing;

  struct Case {
    Action action;
    // A reference to one of the observations above, which outlive the loop.
    const Observation& before;
    std::optional<std::string_view> reason;
  };
  for (const Case& c : {
           Case{next_tab, tabs, std::nullopt},
           Case{previous_tab, one_tab, "No accessible tab selection"},
           Case{last_tab, no_tab, "No accessible tab selection"},
           Case{address_bar, nothing, std::nullopt},
           Case{zoom_in, editing, std::nullopt},
           Case{find_on_page, editing, std::nullopt},
           Case{page_top, editing, "Focus the page first"},
           Case{page_bottom, nothing, std::nullopt},
           Case{go_back, editing, "Finish editing first"},
           Case{edit_path, nothing, "Select a local folder first"},
           Case{parent_folder, folder, std::nullopt},
           Case{search_folder, editing, "Finish editing first"},
           Case{maximize, unsafe, "Protected or unavailable field"},
           Case{next_tab, unsafe, "Protected or unavailable field"},
           Case{reset_zoom, unsafe, "Protected or unavailable field"},
           Case{snap_left, nothing, std::nullopt},
       }) {
    EXPECT_EQ(blocked_reason(c.action, c.before), c.reason) << action_name_view(c.action);
  }
}

}  // namespace
}  // namespace pm
