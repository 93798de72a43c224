#include "shell/reload/shortcut_registration.h"

#include <algorithm>
#include <format>

namespace pm {

namespace {

[[nodiscard]] bool register_combo(ShellPort& shell, std::int32_t id, KeyCombo combo) {
  return shell.register_hotkey(id, combo.modifiers | MODIFIER_NOREPEAT, combo.key);
}

[[nodiscard]] bool bound_by_a_rule(const Rulebook& book, KeyCombo combo) noexcept {
  return std::ranges::any_of(book.rules,
                             [&](const CompiledRule& rule) { return rule.shortcut == combo; });
}

// The first fallback that no rule of `book` binds and the system grants under the palette's id.
[[nodiscard]] std::optional<KeyCombo> register_fallback(ShellPort& shell, const Rulebook& book) {
  for (const std::string_view text : FALLBACK_PALETTE_SHORTCUTS) {
    const auto combo = parse_key_combo(text);
    if (!combo || bound_by_a_rule(book, *combo)) continue;
    if (register_combo(shell, HOTKEY_PALETTE, *combo)) return *combo;
  }
  return std::nullopt;
}

}  // namespace

std::expected<void, std::string> register_shortcuts(UiState& ui, ShellPort& shell,
                                                    const Rulebook& book, RegistrationMode mode) {
  const bool lenient = mode == RegistrationMode::Lenient;
  if (register_combo(shell, HOTKEY_PALETTE, book.palette)) {
    ui.palette_shortcut = book.palette;
    ui.hotkey_ids.push_back(HOTKEY_PALETTE);
  } else if (!lenient) {
    return std::unexpected(std::format("{} is already in use.", format_key_combo(book.palette)));
  } else {
    ui.palette_shortcut = register_fallback(shell, book);
    ui.notice = std::format("{} is taken. Using {}. Edit rules to remap.",
                            format_key_combo(book.palette), palette_shortcut_label(ui));
    if (ui.palette_shortcut) ui.hotkey_ids.push_back(HOTKEY_PALETTE);
  }

  for (std::size_t i = 0; i < book.rules.size(); ++i) {
    const CompiledRule& rule = book.rules[i];
    if (!rule.shortcut) continue;
    const auto id = HOTKEY_RULE_BASE + static_cast<std::int32_t>(i);
    if (register_combo(shell, id, *rule.shortcut)) {
      ui.hotkey_ids.push_back(id);
      continue;
    }
    std::string refused =
        std::format("{} is unavailable for {}", format_key_combo(*rule.shortcut), rule.id);
    if (!lenient) return std::unexpected(std::move(refused));
    ui.notice = std::move(refused);
  }
  return {};
}

}  // namespace pm
