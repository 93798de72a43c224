/*
 * Decides from two observations whether a chord action had its effect, with a condition for each
 * kind of action. Tab, zoom step, parent and history actions compare the later observation with
 * the earlier one. Focus, zoom reset and scroll actions look only at the later one, so they also
 * pass when that state already held before the chord.
 */
#include "policy/verification.h"

#include <cstdint>
#include <optional>

namespace pm {
namespace {

enum class TabMove : std::uint8_t { Next, Previous, Last };

// The same tab strip, unchanged in size, now shows the expected tab. c < n is established before
// the expected position is formed, so the wrap-around never overflows.
bool tab_moved(TabMove move, const Observation& before, const Observation& after) noexcept {
  if (!before.tab) return false;
  const std::uint32_t n = before.tabs;
  const std::uint32_t c = *before.tab;
  // With fewer than two tabs no move can show, and a changed count or strip identity makes the two
  // positions incomparable.
  if (n < 2 || after.tabs != n || c >= n || after.tab_set != before.tab_set) return false;
  std::uint32_t expected = 0;
  // With n = 3, Next from 2 expects 0 and Previous from 0 expects 2. Last expects 2 from anywhere,
  // even when tab 2 was already selected.
  switch (move) {
    case TabMove::Next:
      expected = c + 1 == n ? 0 : c + 1;
      break;
    case TabMove::Previous:
      expected = c == 0 ? n - 1 : c - 1;
      break;
    case TabMove::Last:
      expected = n - 1;
      break;
  }
  // An empty after.tab equals no number, so a missing selection gives false.
  return after.tab == expected;
}

template <typename T>
bool present_and_equal(const std::optional<T>& value, T want) noexcept {
  return value && *value == want;
}

}  // namespace

bool action_verified(Action action, const Observation& before, const Observation& after) noexcept {
  if (after.unsafe_focus) return false;
  switch (action) {
    case Action::snap_left:
    case Action::snap_right:
    case Action::maximize:
    case Action::restore:
    case Action::minimize:
      return false;
    case Action::next_tab:
      return tab_moved(TabMove::Next, before, after);
    case Action::previous_tab:
      return tab_moved(TabMove::Previous, before, after);
    case Action::last_tab:
      return tab_moved(TabMove::Last, before, after);
    case Action::address_bar:
    case Action::edit_path:
      return after.focus == FocusKind::Address;
    case Action::find_on_page:
      return after.focus == FocusKind::Find;
    case Action::search_folder:
      return after.focus == FocusKind::Search;
    case Action::zoom_in:
      // The comparison is strict: a zoom that stays at 100 is not verified.
      return before.zoom && after.zoom && *after.zoom > *before.zoom;
    case Action::zoom_out:
      return before.zoom && after.zoom && *after.zoom < *before.zoom;
    case Action::reset_zoom:
      return present_and_equal(after.zoom, std::uint32_t{100});
    case Action::page_top:
      return present_and_equal(after.scroll, std::int32_t{0});
    case Action::page_bottom:
      return present_and_equal(after.scroll, std::int32_t{10000});
    case Action::parent_folder:
      // A drive root has no parent, so starting from one gives false.
      return before.parent && after.folder && *after.folder == *before.parent;
    case Action::go_back:
    case Action::go_forward:
      // Both directions ask only for a different folder, since an observation does not tell which
      // one came earlier in the history.
      return before.folder && after.folder && *after.folder != *before.folder;
  }
  return false;  // a code outside the approved actions is never verified
}

}  // namespace pm
