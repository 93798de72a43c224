/*
 * Walks through the action codes to check which application each fits and which key chord it
 * sends. Codes 0 to 4 are window actions, which fit everywhere and have no chord; 5 to 14 belong
 * to the browser and 15 to 19 to the folder application. all_actions feeds the two sweeping tests,
 * while fixed tables and out-of-range codes cover the rest.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "policy/chords.h"
#include "policy/family.h"

namespace pm {
namespace {

std::vector<Action> all_actions() {
  std::vector<Action> out;
  for (std::size_t code = 0; code < ACTION_COUNT; ++code) out.push_back(static_cast<Action>(code));
  return out;
}

TEST(ActionFamily, FitsByFamilyForEveryApplication) {
  // Which codes fit each kind of application; everything else must not.
  struct Case {
    const char* what;
    std::optional<AppKind> app;
    int first, last;  // inclusive ranges of fitting codes, besides the window actions
  };
  // The range -1 to -2 is empty: code 7 is at least -1 but not at most -2, so such rows leave just
  // the window actions as fitting.
  const Case cases[] = {
      {"Other", AppKind::Other, -1, -2},
      {"Notepad", AppKind::Notepad, -1, -2},
      {"Edge", AppKind::Edge, 5, 14},
      {"Explorer", AppKind::Explorer, 15, 19},
      {"no application", std::nullopt, -1, -2},
      {"the any-application code", static_cast<AppKind>(ANY_APP), -1, -2},
  };
  for (const Case& c : cases)
    for (Action a : all_actions()) {
      const int code = static_cast<int>(a);
      const bool want = code <= 4 || (code >= c.first && code <= c.last);
      EXPECT_EQ(action_fits(a, c.app), want) << c.what << " code " << code;
      // A present application is also passed as a plain AppKind, so both ways of calling must
      // agree.
      if (c.app) {
        EXPECT_EQ(action_fits(a, *c.app), want) << c.what << " code " << code;
      }
    }
}

TEST(ActionFamily, CodeOutsideTheActionsFitsNothingAndHasNoChord) {
  // ACTION_COUNT is the first value past the loop in all_actions, so it tests the boundary that
  // 255 would miss.
  const auto bogus = static_cast<Action>(ACTION_COUNT);
  EXPECT_FALSE(is_chord_action(bogus));
  EXPECT_FALSE(action_fits(bogus, AppKind::Explorer));
  EXPECT_FALSE(action_fits(bogus, std::optional<AppKind>{}));
  EXPECT_TRUE(action_chord(bogus).empty());
  EXPECT_TRUE(action_chord(static_cast<Action>(255)).empty());
}

TEST(ActionChords, WindowActionsHaveNoneAndChordActionsUseOnlySendableKeys) {
  // The names the chord sender can map to keys; any other name would be an unsendable chord.
  constexpr std::array<std::string_view, 16> KNOWN = {
      "Ctrl", "Shift", "Alt",   "Tab", "Plus", "Minus", "Home", "End",
      "Up",   "Left",  "Right", "0",   "9",    "E",     "F",    "L"};
  for (Action a : all_actions()) {
    const auto keys = action_chord(a);
    if (!is_chord_action(a)) {
      EXPECT_TRUE(keys.empty()) << action_name_view(a);
      continue;
    }
    // A chord needs at least two names, such as Ctrl and Tab; one key alone would fail here.
    EXPECT_GE(keys.size(), 2u) << action_name_view(a);
    for (std::string_view k : keys)
      EXPECT_NE(std::find(KNOWN.begin(), KNOWN.end(), k), KNOWN.end())
          << action_name_view(a) << " key " << k;
  }
}

TEST(ActionChords, KeysGoDownInTheirFixedOrder) {
  struct Case {
    Action action;
    std::vector<std::string_view> keys;
  };
  const Case cases[] = {
      {Action::next_tab, {"Ctrl", "Tab"}},    {Action::previous_tab, {"Ctrl", "Shift", "Tab"}},
      {Action::last_tab, {"Ctrl", "9"}},      {Action::zoom_in, {"Ctrl", "Plus"}},
      {Action::reset_zoom, {"Ctrl", "0"}},    {Action::page_bottom, {"Ctrl", "End"}},
      {Action::parent_folder, {"Alt", "Up"}}, {Action::go_forward, {"Alt", "Right"}},
      {Action::search_folder, {"Ctrl", "E"}}, {Action::address_bar, {"Ctrl", "L"}},
      {Action::edit_path, {"Ctrl", "L"}},
  };
  for (const Case& c : cases) {
    const auto keys = action_chord(c.action);
    // std::ranges::equal compares length and order, so Tab before Ctrl, or an extra key, fails.
    EXPECT_TRUE(std::ranges::equal(keys, c.keys)) << action_name_view(c.action);
  }
}

}  // namespace
}  // namespace pm
