/*
 * Checks the lookup from a key list plus an application to an action, the reverse of action_chord.
 * A table pins exact matching and the cases where the application decides; two sweeps then run
 * over the action codes and the chord table, checking that lookup and chords agree and that a
 * found action fits its application. The last test fixes the numeric code for an optional action.
 */
#include "policy/hotkey.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "policy/chords.h"
#include "policy/family.h"

namespace pm {
namespace {

TEST(HotkeyAction, Table) {
  struct Case {
    std::vector<std::string> keys;
    std::optional<AppKind> app;
    std::optional<Action> want;
  };
  // Matching is on whole strings and whole lists: "Tab " with a space, or the four-byte Tab
  // followed by NUL, is a different key name, and a lone Ctrl matches no chord.
  const Case cases[] = {
      // One key list, two actions: the application tells them apart.
      {{"Ctrl", "L"}, AppKind::Edge, Action::address_bar},
      {{"Ctrl", "L"}, AppKind::Explorer, Action::edit_path},
      {{"Ctrl", "L"}, AppKind::Notepad, std::nullopt},
      {{"Ctrl", "L"}, AppKind::Other, std::nullopt},
      {{"Ctrl", "L"}, std::nullopt, std::nullopt},
      {{"Ctrl", "Shift", "Tab"}, AppKind::Edge, Action::previous_tab},
      {{"Ctrl", "Tab"}, AppKind::Edge, Action::next_tab},
      {{"Alt", "Up"}, AppKind::Explorer, Action::parent_folder},
      // Order, case, length and spelling are never normalized.
      {{"Shift", "Ctrl", "Tab"}, AppKind::Edge, std::nullopt},
      {{"Tab", "Ctrl"}, AppKind::Edge, std::nullopt},
      {{"ctrl", "tab"}, AppKind::Edge, std::nullopt},
      {{"Control", "Tab"}, AppKind::Edge, std::nullopt},
      {{"Ctrl", "l"}, AppKind::Edge, std::nullopt},
      {{"Ctrl", "Tab", "Tab"}, AppKind::Edge, std::nullopt},
      {{"Ctrl"}, AppKind::Edge, std::nullopt},
      {{"Ctrl", "Tab "}, AppKind::Edge, std::nullopt},
      {{"Ctrl", std::string("Tab\0", 4)}, AppKind::Edge, std::nullopt},
      {{}, AppKind::Edge, std::nullopt},
      // A browser chord in the folder application and the reverse.
      {{"Ctrl", "F"}, AppKind::Explorer, std::nullopt},
      {{"Alt", "Left"}, AppKind::Edge, std::nullopt},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& k : c.keys) shown += "[" + k + "]";
    // -1 shows a missing application in the failure text.
    EXPECT_EQ(hotkey_action(c.keys, c.app), c.want)
        << shown << " app " << (c.app ? static_cast<int>(*c.app) : -1);
  }
}

TEST(HotkeyAction, EveryChordActionIsFoundFromItsOwnKeysInItsApplication) {
  for (std::size_t code = 0; code < ACTION_COUNT; ++code) {
    const auto a = static_cast<Action>(code);
    if (!is_chord_action(a)) continue;
    // The application must come from the family, because Ctrl+L belongs to both address_bar and
    // edit_path; with the wrong one the lookup would return the other action.
    const AppKind app =
        action_family(a) == ActionFamily::Browser ? AppKind::Edge : AppKind::Explorer;
    EXPECT_EQ(hotkey_action(action_chord(a), app), a) << action_name_view(a);
  }
}

TEST(HotkeyAction, NeverGivesAWindowAction) {
  // Every key list the table knows, plus lists that look like window shortcuts, in every app.
  std::vector<std::vector<std::string_view>> lists = {
      {"Alt", "F4"}, {"Win", "Left"}, {"Win", "Up"}, {"Win", "Down"}, {"Alt", "Space"}};
  for (const ChordKeys& c : ACTION_CHORDS) lists.emplace_back(c.keys().begin(), c.keys().end());
  const std::optional<AppKind> apps[] = {AppKind::Other, AppKind::Notepad, AppKind::Edge,
                                         AppKind::Explorer, std::nullopt};
  for (const auto& keys : lists)
    for (const auto& app : apps) {
      const std::optional<Action> found = hotkey_action(keys, app);
      if (found) {
        EXPECT_TRUE(is_chord_action(*found));
        // Stops the test before *app is read when a chord was found without an application.
        ASSERT_TRUE(app.has_value());
        EXPECT_TRUE(action_fits(*found, *app));
      }
    }
}

TEST(HotkeyAction, NoneTravelsAs255) {
  // 255 stands for no action; 0 cannot, since it is the code of snap_left.
  EXPECT_EQ(action_code_or_none(std::nullopt), 255);
  EXPECT_EQ(action_code_or_none(Action::edit_path), 19);
  EXPECT_EQ(action_code_or_none(Action::snap_left), 0);
}

}  // namespace
}  // namespace pm
