/*
 * Turns shortcut text into a modifier mask and key, and back into text. Parsing works on the
 * uppercased tokens, so case and spaces around "+" don't matter, and formatting a parsed combo
 * gives text that parses to the same combo.
 */
#include "rules/shortcut.h"

#include "base/unicode.h"
#include "policy/virtual_keys.h"

namespace pm {

namespace {

[[nodiscard]] constexpr bool is_ascii_alnum(char c) noexcept {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::vector<std::string> shortcut_tokens(std::string_view text) {
  std::vector<std::string> tokens;
  for (;;) {
    // Without a further "+", plus is npos and substr takes the whole rest, so even empty text
    // yields one token.
    const std::size_t plus = text.find('+');
    std::string token(trim_white_space(text.substr(0, plus)));
    for (char& c : token)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    tokens.push_back(std::move(token));
    if (plus == std::string_view::npos) break;
    text.remove_prefix(plus + 1);
  }
  return tokens;
}

std::expected<KeyCombo, std::string> parse_key_combo(std::string_view text) {
  const std::vector<std::string> tokens = shortcut_tokens(text);
  // There is at least one token, so back() is valid; "Ctrl+" ends in an empty token and is refused
  // below.
  const std::string& last = tokens.back();
  KeyCombo combo;
  if (last.size() == 1 && is_ascii_alnum(last[0])) {
    combo.key = static_cast<unsigned char>(last[0]);
  } else if (last == "SPACE") {
    combo.key = KEY_SPACE;
  } else {
    return std::unexpected(std::string("end the shortcut with Space, a letter or a digit"));
  }
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    std::uint32_t bit = 0;
    if (tokens[i] == "ALT") {
      bit = KeyCombo::ALT;
    } else if (tokens[i] == "CTRL") {
      bit = KeyCombo::CTRL;
    } else if (tokens[i] == "SHIFT") {
      bit = KeyCombo::SHIFT;
    } else {
      return std::unexpected(std::string("use Ctrl, Alt or Shift for modifiers"));
    }
    // "Ctrl+Ctrl+K" stops here, as bit 2 is already set.
    if (combo.modifiers & bit) return std::unexpected(std::string("repeated shortcut modifier"));
    combo.modifiers |= bit;
  }
  const bool ctrl = (combo.modifiers & KeyCombo::CTRL) != 0;
  const bool other = (combo.modifiers & (KeyCombo::ALT | KeyCombo::SHIFT)) != 0;
  // Ctrl+K is refused, while Ctrl+Shift+K (2 | 4 = 6) passes.
  if (!ctrl || (combo.key != KEY_SPACE && !other))
    return std::unexpected(std::string("use Ctrl+Space or Ctrl with Alt or Shift and a key"));
  return combo;
}

// Writes "Ctrl+" without testing its bit, so it relies on a parsed combo.
std::string format_key_combo(KeyCombo combo) {
  std::string text = "Ctrl+";
  if (combo.modifiers & KeyCombo::ALT) text += "Alt+";
  if (combo.modifiers & KeyCombo::SHIFT) text += "Shift+";
  if (combo.key == KEY_SPACE)
    text += "Space";
  else
    text += static_cast<char>(combo.key);
  return text;
}

}  // namespace pm
