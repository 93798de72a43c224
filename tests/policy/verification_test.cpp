/*
 * Checks the judgement whether an action had its effect, made by comparing an Observation taken
 * before it with one taken after. Small builders fill just the fields a rule reads, tables pair an
 * action with two observations and the expected verdict, and run passes them to action_verified.
 * The rules fall into tab, focus, zoom, scroll and folder groups. The last test sweeps the action
 * codes with one prepared pair to check the unsafe-focus veto and the refusal of window actions.
 */
#include "policy/verification.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "policy/family.h"

namespace pm {
namespace {

// The default strip identity. Both observations must carry the same value, so the table uses STRIP
// + 1 to stand for another strip.
constexpr std::uint64_t STRIP = 0x5eed'0001;
constexpr std::uint32_t U32_MAX = std::numeric_limits<std::uint32_t>::max();

// tab is a zero-based position and may be absent; n is the number of tabs, so the last position is
// n - 1.
Observation tabs(std::optional<std::uint32_t> tab, std::uint32_t n, std::uint64_t strip = STRIP) {
  Observation o;
  o.tab = tab;
  o.tabs = n;
  o.tab_set = strip;
  return o;
}

Observation focus(FocusKind k) {
  Observation o;
  o.editable = true;
  o.focus = k;
  return o;
}

Observation zoom(std::optional<std::uint32_t> z) {
  Observation o;
  o.zoom = z;
  return o;
}

Observation scroll(std::optional<std::int32_t> s) {
  Observation o;
  o.scroll = s;
  return o;
}

// p defaults to absent, which the table uses for a folder without a parent, such as a drive root.
Observation folder(std::optional<std::uint64_t> f, std::optional<std::uint64_t> p = {}) {
  Observation o;
  o.folder = f;
  o.parent = p;
  return o;
}

struct Case {
  const char* what;
  Action action;
  Observation before, after;
  bool want;
};

// EXPECT lets the loop go on after a failed row, and what names the row in the output.
void run(std::span<const Case> cases) {
  for (const Case& c : cases)
    EXPECT_EQ(action_verified(c.action, c.before, c.after), c.want) << c.what;
}

TEST(ActionVerified, TabRule) {
  // The expected position wraps: next from 2 of 3 is (2 + 1) % 3 = 0, previous from 0 of 5 is 4.
  // With one tab, next would land on 0 again, which is no move and is refused, whereas last
  // accepts an unchanged position. In the wrapped-sum row, n = 4294967295 and c = 4294967294, so n
  // + c - 1 cut to 32 bits is 4294967292, or U32_MAX - 3; the right answer is U32_MAX - 2.
  const Case cases[] = {
      {"next wraps from last to first", Action::next_tab, tabs(2, 3), tabs(0, 3), true},
      {"next moves on by one", Action::next_tab, tabs(0, 3), tabs(1, 3), true},
      {"next did not move", Action::next_tab, tabs(0, 3), tabs(0, 3), false},
      {"next moved by two", Action::next_tab, tabs(0, 3), tabs(2, 3), false},
      {"next on another strip", Action::next_tab, tabs(2, 3), tabs(0, 3, STRIP + 1), false},
      {"next with a tab opened", Action::next_tab, tabs(2, 3), tabs(0, 4), false},
      {"next with a tab closed", Action::next_tab, tabs(2, 3), tabs(0, 2), false},
      {"next with one tab", Action::next_tab, tabs(0, 1), tabs(0, 1), false},
      {"next with no tabs", Action::next_tab, tabs(0, 0), tabs(0, 0), false},
      {"next with no selection before", Action::next_tab, tabs({}, 3), tabs(1, 3), false},
      {"next with no selection after", Action::next_tab, tabs(0, 3), tabs({}, 3), false},
      {"next from a position past the end", Action::next_tab, tabs(3, 3), tabs(1, 3), false},
      {"next from the last of the largest strip", Action::next_tab, tabs(U32_MAX - 1, U32_MAX),
       tabs(0, U32_MAX), true},
      {"previous wraps from first to last", Action::previous_tab, tabs(0, 5), tabs(4, 5), true},
      {"previous moves back by one", Action::previous_tab, tabs(3, 5), tabs(2, 5), true},
      {"previous went forward", Action::previous_tab, tabs(3, 5), tabs(4, 5), false},
      {"previous with two tabs", Action::previous_tab, tabs(0, 2), tabs(1, 2), true},
      // n + c - 1 would not fit in 32 bits here; the expected tab is still the one before.
      {"previous near the 32-bit limit", Action::previous_tab, tabs(U32_MAX - 1, U32_MAX),
       tabs(U32_MAX - 2, U32_MAX), true},
      {"previous near the 32-bit limit, wrapped sum", Action::previous_tab,
       tabs(U32_MAX - 1, U32_MAX), tabs(U32_MAX - 3, U32_MAX), false},
      {"last when already last", Action::last_tab, tabs(4, 5), tabs(4, 5), true},
      {"last from the first", Action::last_tab, tabs(0, 5), tabs(4, 5), true},
      {"last stopped short", Action::last_tab, tabs(0, 5), tabs(3, 5), false},
      {"last with no selection before", Action::last_tab, tabs({}, 5), tabs(4, 5), false},
  };
  run(cases);
}

TEST(ActionVerified, FocusRules) {
  // An empty before observation is enough, since the verdict rests on the kind of focus
  // afterwards; address_bar and edit_path share the kind Address.
  const Case cases[] = {
      {"address bar", Action::address_bar, {}, focus(FocusKind::Address), true},
      {"address bar lands in find", Action::address_bar, {}, focus(FocusKind::Find), false},
      {"address bar lands on the page", Action::address_bar, {}, {}, false},
      {"find on page", Action::find_on_page, {}, focus(FocusKind::Find), true},
      {"find on page lands in search", Action::find_on_page, {}, focus(FocusKind::Search), false},
      {"search folder", Action::search_folder, {}, focus(FocusKind::Search), true},
      {"search folder lands in address",
       Action::search_folder,
       {},
       focus(FocusKind::Address),
       false},
      {"edit path", Action::edit_path, {}, focus(FocusKind::Address), true},
      {"edit path lands in another edit", Action::edit_path, {}, focus(FocusKind::Other), false},
      // Only the effect counts: a focus that was already there is verified.
      {"address bar already focused", Action::address_bar, focus(FocusKind::Address),
       focus(FocusKind::Address), true},
  };
  run(cases);
}

TEST(ActionVerified, ZoomAndScrollRules) {
  // Zoom in and out compare the two levels, so both must be present; reset needs just 100
  // afterwards. As a signed number U32_MAX would be -1 and look smaller than 100, hence the
  // unsigned row. Scroll runs from 0 at the top to 10000 at the bottom, and one unit short, 1 or
  // 9999, is refused.
  const Case cases[] = {
      {"zoom in grows", Action::zoom_in, zoom(100), zoom(110), true},
      {"zoom in unchanged", Action::zoom_in, zoom(100), zoom(100), false},
      {"zoom in shrank", Action::zoom_in, zoom(100), zoom(90), false},
      {"zoom in, no level before", Action::zoom_in, zoom({}), zoom(110), false},
      {"zoom in, no level after", Action::zoom_in, zoom(100), zoom({}), false},
      {"zoom in, large values compare unsigned", Action::zoom_in, zoom(100), zoom(U32_MAX), true},
      {"zoom out shrinks", Action::zoom_out, zoom(100), zoom(90), true},
      {"zoom out unchanged", Action::zoom_out, zoom(25), zoom(25), false},
      {"zoom out grew", Action::zoom_out, zoom(90), zoom(100), false},
      {"zoom out, no level before", Action::zoom_out, zoom({}), zoom(90), false},
      {"reset zoom lands on 100", Action::reset_zoom, zoom(150), zoom(100), true},
      {"reset zoom already at 100", Action::reset_zoom, zoom(100), zoom(100), true},
      {"reset zoom without a level before", Action::reset_zoom, zoom({}), zoom(100), true},
      {"reset zoom lands elsewhere", Action::reset_zoom, zoom(150), zoom(110), false},
      {"reset zoom, no level after", Action::reset_zoom, zoom(150), zoom({}), false},
      {"page top", Action::page_top, scroll(5000), scroll(0), true},
      {"page top already at the top", Action::page_top, scroll(0), scroll(0), true},
      {"page top short of it", Action::page_top, scroll(5000), scroll(1), false},
      {"page top, no position", Action::page_top, scroll(5000), scroll({}), false},
      {"page bottom", Action::page_bottom, scroll(0), scroll(10000), true},
      {"page bottom short of it", Action::page_bottom, scroll(0), scroll(9999), false},
      {"page bottom, no position", Action::page_bottom, scroll(0), scroll({}), false},
  };
  run(cases);
}

TEST(ActionVerified, FolderRules) {
  // Parent compares the folder afterwards with the parent recorded before: folder(1, 2) must lead
  // to 2, and the new folder's own parent plays no part. Back and forward check that both folders
  // are known and differ, so from 1 a move to 7 passes.
  const Case cases[] = {
      {"parent reached", Action::parent_folder, folder(1, 2), folder(2, 3), true},
      {"parent reached at a drive root", Action::parent_folder, folder(1, 2), folder(2), true},
      {"parent from a drive root", Action::parent_folder, folder(2), folder(2), false},
      {"parent went elsewhere", Action::parent_folder, folder(1, 2), folder(3, 2), false},
      {"parent, no folder after", Action::parent_folder, folder(1, 2), folder({}), false},
      {"back to another folder", Action::go_back, folder(1), folder(7), true},
      {"back stayed", Action::go_back, folder(1), folder(1), false},
      {"back, no folder before", Action::go_back, folder({}), folder(7), false},
      {"back, no folder after", Action::go_back, folder(1), folder({}), false},
      {"forward to another folder", Action::go_forward, folder(7), folder(1), true},
      {"forward stayed", Action::go_forward, folder(7), folder(7), false},
      {"forward, no folder before", Action::go_forward, folder({}), folder(1), false},
  };
  run(cases);
}

TEST(ActionVerified, UnsafeFocusAfterAndWindowActionsAreNeverVerified) {
  // One before/after pair that verifies every chord action unless the after focus is unsafe.
  Observation before;
  before.tab = 0;
  before.tabs = 5;
  before.tab_set = STRIP;
  before.zoom = 100;
  before.scroll = 5000;
  before.folder = 1;
  before.parent = 2;
  for (std::size_t code = 0; code < ACTION_COUNT; ++code) {
    const auto a = static_cast<Action>(code);
    // A fresh copy for each action, so no change made below carries over to the next one.
    Observation after = before;
    after.zoom = a == Action::zoom_out ? 90 : a == Action::reset_zoom ? 100 : 110;
    after.scroll = a == Action::page_top ? 0 : 10000;
    // 2 is both the recorded parent and different from folder 1, so it satisfies parent_folder,
    // go_back and go_forward at once.
    after.folder = 2;
    after.focus = a == Action::find_on_page    ? FocusKind::Find
                  : a == Action::search_folder ? FocusKind::Search
                                               : FocusKind::Address;
    // From tab 0 of 5, next gives 1, while previous wraps to 4, which is also the last tab.
    after.tab = a == Action::next_tab ? 1 : 4;
    EXPECT_EQ(action_verified(a, before, after), is_chord_action(a)) << code;
    after.unsafe_focus = true;
    EXPECT_FALSE(action_verified(a, before, after)) << code;
    // The before observation's unsafe focus is not part of the judgement.
    Observation unsafe_before = before;
    unsafe_before.unsafe_focus = true;
    after.unsafe_focus = false;
    EXPECT_EQ(action_verified(a, unsafe_before, after), is_chord_action(a)) << code;
  }
  EXPECT_FALSE(action_verified(static_cast<Action>(ACTION_COUNT), before, before));
}

}  // namespace
}  // namespace pm
