#pragma once
// Which application each approved action fits. The compiler, the router and the rule run all
// apply this one rule, so a rule that compiles is a rule that can be routed and run.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "policy/action.h"

namespace pm {

enum class ActionFamily : std::uint8_t {
  Window = 0,   // codes 0 to 4: window placement, no key chord; fit every application
  Browser = 1,  // codes 5 to 14: a key chord; Edge only
  Folder = 2,   // codes 15 to 19: a key chord; Explorer only
};

// Each family ends at its last named action.
[[nodiscard]] constexpr ActionFamily action_family(Action a) noexcept {
  if (a <= Action::minimize) return ActionFamily::Window;
  if (a <= Action::page_bottom) return ActionFamily::Browser;
  return ActionFamily::Folder;
}

// The codes of the families are fixed (the journal, the protocol and the rulebook's messages
// name them), so moving an action from one family to another, or inserting one, must change
// these on purpose.
static_assert(static_cast<std::uint8_t>(Action::snap_left) == 0 &&
              static_cast<std::uint8_t>(Action::minimize) == 4 &&
              static_cast<std::uint8_t>(Action::next_tab) == 5 &&
              static_cast<std::uint8_t>(Action::page_bottom) == 14 &&
              static_cast<std::uint8_t>(Action::parent_folder) == 15 &&
              static_cast<std::uint8_t>(Action::edit_path) == 19 &&
              ACTION_COUNT == static_cast<std::size_t>(Action::edit_path) + 1);
static_assert(action_family(Action::snap_left) == ActionFamily::Window &&
              action_family(Action::minimize) == ActionFamily::Window &&
              action_family(Action::next_tab) == ActionFamily::Browser &&
              action_family(Action::page_bottom) == ActionFamily::Browser &&
              action_family(Action::parent_folder) == ActionFamily::Folder &&
              action_family(Action::edit_path) == ActionFamily::Folder);

[[nodiscard]] constexpr bool is_valid_action(Action a) noexcept {
  return static_cast<std::uint8_t>(a) < ACTION_COUNT;
}

[[nodiscard]] constexpr bool is_window_action(Action a) noexcept {
  return action_family(a) == ActionFamily::Window;
}

// Browser and folder actions: the ones given by a key chord and verified by observation.
[[nodiscard]] constexpr bool is_chord_action(Action a) noexcept {
  return is_valid_action(a) && !is_window_action(a);
}

// True when the action may be performed in an application of this kind. A value outside the
// four kinds is no application at all, so only window actions fit it.
[[nodiscard]] constexpr bool action_fits(Action a, AppKind app) noexcept {
  if (!is_valid_action(a)) return false;
  switch (action_family(a)) {
    case ActionFamily::Window:
      return true;
    case ActionFamily::Browser:
      return app == AppKind::Edge;
    case ActionFamily::Folder:
      return app == AppKind::Explorer;
  }
  return false;
}

// For a rule's own application, where none means the rule names no application: then only
// window actions fit, because a chord action needs the one application that understands it.
[[nodiscard]] constexpr bool action_fits(Action a, std::optional<AppKind> app) noexcept {
  if (!app) return is_valid_action(a) && is_window_action(a);
  return action_fits(a, *app);
}

// One bit per action code.
[[nodiscard]] constexpr std::uint32_t action_mask(std::initializer_list<Action> actions) noexcept {
  std::uint32_t mask = 0;
  for (const Action a : actions) mask |= std::uint32_t{1} << static_cast<std::uint8_t>(a);
  return mask;
}
static_assert(ACTION_COUNT <= 32, "a mask by action code holds every action");

// Bits by action code: the tab and folder moves, after which the target's title may differ
// while the effect is verified and in the next step's checks before it sends anything.
inline constexpr std::uint32_t TITLE_MAY_CHANGE = 0x380E0;
static_assert(TITLE_MAY_CHANGE ==
              action_mask({Action::next_tab, Action::previous_tab, Action::last_tab,
                           Action::parent_folder, Action::go_back, Action::go_forward}));

[[nodiscard]] constexpr bool title_may_change(Action a) noexcept {
  const auto code = static_cast<std::uint32_t>(a);
  return code < 32 && ((TITLE_MAY_CHANGE >> code) & 1) != 0;
}

}  // namespace pm
