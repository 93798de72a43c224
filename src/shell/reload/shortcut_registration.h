#pragma once
// The global shortcuts of a rulebook registered on the palette window: its palette shortcut and
// every rule's shortcut. Strict registration, for a newly edited rulebook, stops at the first
// combination that cannot be had; lenient registration, at start-up and to fall back to the
// rulebook in force, never fails and leaves what it could not register in the notice.
#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "rules/rulebook.h"
#include "shell/shell_port.h"
#include "shell/ui_state.h"

namespace pm {

inline constexpr std::int32_t HOTKEY_PALETTE = 1;
// Rule i, counted over all rules with or without a shortcut, has the id 100 + i: 100 to 355.
inline constexpr std::int32_t HOTKEY_RULE_BASE = 100;
// The system's MOD_NOREPEAT (a macro of the Windows headers, hence another name): holding the
// keys sends one message.
inline constexpr std::uint32_t MODIFIER_NOREPEAT = 0x4000;

// Tried in order, in lenient mode, when the rulebook's palette shortcut is held elsewhere.
inline constexpr std::array<std::string_view, 2> FALLBACK_PALETTE_SHORTCUTS = {"Ctrl+Alt+Space",
                                                                               "Ctrl+Shift+Space"};

enum class RegistrationMode : std::uint8_t { Strict, Lenient };

// Adds registrations and never removes one: a caller that replaces a set unregisters every id
// of `hotkey_ids` first, and after a strict failure removes what was registered before it.
// Lenient mode always succeeds. A fallback palette shortcut that a rule of `book` binds is
// never tried, so the palette cannot take a rule's combination away from it.
[[nodiscard]] std::expected<void, std::string> register_shortcuts(UiState& ui, ShellPort& shell,
                                                                  const Rulebook& book,
                                                                  RegistrationMode mode);

}  // namespace pm
