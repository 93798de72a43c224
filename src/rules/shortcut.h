#pragma once
// Shortcut text such as "Ctrl+Alt+K": parsed into the modifier set and key that the system
// registers and compares, and displayed again in one canonical order.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace pm {

struct KeyCombo {
  // The values of the Windows MOD_ALT, MOD_CONTROL and MOD_SHIFT flags, so that the pair goes to
  // RegisterHotKey unchanged.
  static constexpr std::uint32_t ALT = 1;
  static constexpr std::uint32_t CTRL = 2;
  static constexpr std::uint32_t SHIFT = 4;

  std::uint32_t modifiers = 0;  // CTRL is always set in a parsed combo
  std::uint32_t key = 0;        // 0x20 for Space, else an uppercase ASCII letter or digit

  friend bool operator==(const KeyCombo&, const KeyCombo&) = default;
};

// The pieces between "+" signs (empty ones kept, a trailing "+" included), each trimmed of
// Unicode White_Space and with its ASCII letters uppercased.
[[nodiscard]] std::vector<std::string> shortcut_tokens(std::string_view text);

// Ctrl+Space, or Ctrl with Alt and/or Shift and Space, a letter or a digit; otherwise one of
// four short messages. The key is examined before the modifiers.
[[nodiscard]] std::expected<KeyCombo, std::string> parse_key_combo(std::string_view text);

// "Ctrl+" then "Alt+" and "Shift+" when set, then "Space" or the key's character.
[[nodiscard]] std::string format_key_combo(KeyCombo combo);

}  // namespace pm
