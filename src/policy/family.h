#pragma once
// Which application each approved action fits. The compiler, the router and the rule run all
// apply this one rule, so a rule that compiles is a rule that can be routed and run.
#include <cstdint>
#include <optional>

#include "policy/action.h"

namespace pm {

enum class ActionFamily : std::uint8_t {
  Window = 0,   // codes 0 to 4: window placement, no key chord; fit every application
  Browser = 1,  // codes 5 to 14: a key chord; Edge only
  Folder = 2,   // codes 15 to 19: a key chord; Explorer only
};

[[nodiscard]] constexpr ActionFamily action_family(Action a) noexcept {
  const auto code = static_cast<std::uint8_t>(a);
  if (code <= 4) return ActionFamily::Window;
  if (code <= 14) return ActionFamily::Browser;
  return ActionFamily::Folder;
}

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

}  // namespace pm
