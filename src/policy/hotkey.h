#pragma once
// Turning a rulebook's hotkey form (the key names of a chord) back into an approved action.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "policy/action.h"

namespace pm {

// How "no action" travels where an action is carried as an 8-bit code.
inline constexpr std::uint8_t NO_ACTION = 255;

[[nodiscard]] constexpr std::uint8_t action_code_or_none(std::optional<Action> a) noexcept {
  return a ? static_cast<std::uint8_t>(*a) : NO_ACTION;
}

// The chord action, fitting the application, whose key list equals the given names position by
// position, byte for byte; the lowest code wins. None for an empty list, for no application
// (std::nullopt: the rule names none) and when nothing matches. Order and case are never
// normalized, and a window action is never the result.
[[nodiscard]] std::optional<Action> hotkey_action(std::span<const std::string> keys,
                                                  std::optional<AppKind> app) noexcept;
[[nodiscard]] std::optional<Action> hotkey_action(std::span<const std::string_view> keys,
                                                  std::optional<AppKind> app) noexcept;

}  // namespace pm
