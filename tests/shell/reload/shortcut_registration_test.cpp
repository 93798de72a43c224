#include "shell/reload/shortcut_registration.h"

#include <gtest/gtest.h>

#include <format>
#include <optional>
#include <string>
#include <vector>

#include "shell/fake_shell.h"

namespace pm {
namespace {

using testing::FakeShell;

KeyCombo combo(std::string_view text) {
  auto parsed = parse_key_combo(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed.value_or(KeyCombo{});
}

// Rules r0, r1, ... in order, each with the shortcut given or none.
Rulebook rulebook(std::string_view palette, const std::vector<std::optional<std::string>>& keys) {
  std::string text = std::format("version: 1\npalette: {}\nrules:\n", palette);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string shortcut = keys[i] ? std::format(", shortcut: {}", *keys[i]) : "";
    text += std::format("  - {{id: r{0}, trigger: {{exact: r{0}}}, action: maximize{1}}}\n", i,
                        shortcut);
  }
  auto book = compile_rulebook(text);
  EXPECT_TRUE(book.has_value()) << text << (book ? "" : book.error());
  return book ? std::move(*book) : Rulebook{};
}

FakeShell holding(const std::vector<std::string_view>& held) {
  FakeShell shell;
  for (const auto text : held) shell.held_elsewhere.push_back(combo(text));
  return shell;
}

constexpr std::string_view EARLIER_NOTICE = "earlier notice";

struct LenientCase {
  std::string_view name;
  std::string_view palette;
  std::vector<std::optional<std::string>> rules;
  std::vector<std::string_view> held;
  std::vector<std::int32_t> ids;
  std::string_view label;
  std::string_view notice;
};

TEST(RegisterShortcuts, LenientFallsBackAndLeavesANotice) {
  const std::optional<std::string> none;
  for (const LenientCase& c : std::vector<LenientCase>{
           {"everything free keeps the earlier notice",
            "Ctrl+Space",
            {"Ctrl+Alt+K", none, "Ctrl+Alt+L"},
            {},
            {1, 100, 102},
            "Ctrl+Space",
            EARLIER_NOTICE},
           {"palette taken: the first fallback",
            "Ctrl+Space",
            {"Ctrl+Alt+K"},
            {"Ctrl+Space"},
            {1, 100},
            "Ctrl+Alt+Space",
            "Ctrl+Space is taken. Using Ctrl+Alt+Space. Edit rules to remap."},
           {"first fallback taken too: the second",
            "Ctrl+Space",
            {none},
            {"Ctrl+Space", "Ctrl+Alt+Space"},
            {1},
            "Ctrl+Shift+Space",
            "Ctrl+Space is taken. Using Ctrl+Shift+Space. Edit rules to remap."},
           {"both fallbacks taken: tray only, no id 1",
            "Ctrl+Space",
            {"Ctrl+Alt+K"},
            {"Ctrl+Space", "Ctrl+Alt+Space", "Ctrl+Shift+Space"},
            {100},
            "Tray only",
            "Ctrl+Space is taken. Using Tray only. Edit rules to remap."},
           {"the rulebook's own palette is named as written canonically",
            "shift+ctrl+p",
            {none},
            {"Ctrl+Shift+P"},
            {1},
            "Ctrl+Alt+Space",
            "Ctrl+Shift+P is taken. Using Ctrl+Alt+Space. Edit rules to remap."},
           {"a failing rule after a fallback: only the rule is named",
            "Ctrl+Space",
            {"Ctrl+Alt+K", "Ctrl+Alt+L"},
            {"Ctrl+Space", "Ctrl+Alt+K"},
            {1, 101},
            "Ctrl+Alt+Space",
            "Ctrl+Alt+K is unavailable for r0"},
           {"several failing rules: the last is named",
            "Ctrl+Space",
            {"Ctrl+Alt+K", "Ctrl+Alt+L", "Ctrl+Alt+M"},
            {"Ctrl+Alt+K", "Ctrl+Alt+M"},
            {1, 101},
            "Ctrl+Space",
            "Ctrl+Alt+M is unavailable for r2"},
           // A fallback that a rule binds is skipped, so the rule keeps its combination and the
           // notice does not blame it.
           {"a rule binds the first fallback: the second is used",
            "Ctrl+Space",
            {none, "Ctrl+Alt+Space"},
            {"Ctrl+Space"},
            {1, 101},
            "Ctrl+Shift+Space",
            "Ctrl+Space is taken. Using Ctrl+Shift+Space. Edit rules to remap."},
           {"rules bind both fallbacks: tray only",
            "Ctrl+Space",
            {"Ctrl+Shift+Space", "Ctrl+Alt+Space"},
            {"Ctrl+Space"},
            {100, 101},
            "Tray only",
            "Ctrl+Space is taken. Using Tray only. Edit rules to remap."},
           {"a rule binds one fallback, another program the other",
            "Ctrl+Space",
            {"Ctrl+Alt+Space"},
            {"Ctrl+Space", "Ctrl+Shift+Space"},
            {100},
            "Tray only",
            "Ctrl+Space is taken. Using Tray only. Edit rules to remap."},
       }) {
    SCOPED_TRACE(c.name);
    FakeShell shell = holding(c.held);
    UiState ui;
    ui.notice = EARLIER_NOTICE;
    const Rulebook book = rulebook(c.palette, c.rules);

    const auto result = register_shortcuts(ui, shell, book, RegistrationMode::Lenient);

    EXPECT_TRUE(result.has_value());
    EXPECT_EQ(ui.hotkey_ids, c.ids);
    EXPECT_EQ(shell.registered_ids(), c.ids);
    EXPECT_EQ(palette_shortcut_label(ui), c.label);
    EXPECT_EQ(ui.notice, c.notice);
  }
}

TEST(RegisterShortcuts, EveryRegistrationAsksForNoRepeatOnThePalettesAndTheRulesIds) {
  FakeShell shell = holding({"Ctrl+Space"});
  UiState ui;
  const Rulebook book = rulebook("Ctrl+Space", {"Ctrl+Alt+Space", std::nullopt, "Ctrl+Shift+9"});

  ASSERT_TRUE(register_shortcuts(ui, shell, book, RegistrationMode::Lenient).has_value());

  constexpr std::uint32_t NOREPEAT = 0x4000;
  constexpr std::uint32_t ALT = KeyCombo::ALT;
  constexpr std::uint32_t CTRL = KeyCombo::CTRL;
  constexpr std::uint32_t SHIFT = KeyCombo::SHIFT;
  // The rule's Ctrl+Alt+Space is never offered as the palette's.
  EXPECT_EQ(shell.attempts, (std::vector<testing::Hotkey>{
                                {1, CTRL | NOREPEAT, 0x20},
                                {1, CTRL | SHIFT | NOREPEAT, 0x20},
                                {100, CTRL | ALT | NOREPEAT, 0x20},
                                {102, CTRL | SHIFT | NOREPEAT, 0x39},
                            }));
  EXPECT_EQ(ui.palette_shortcut, combo("Ctrl+Shift+Space"));
}

TEST(RegisterShortcuts, TheFallbacksAreTheTwoFixedCombinations) {
  ASSERT_EQ(FALLBACK_PALETTE_SHORTCUTS.size(), 2U);
  EXPECT_EQ(combo(FALLBACK_PALETTE_SHORTCUTS[0]), (KeyCombo{KeyCombo::CTRL | KeyCombo::ALT, 0x20}));
  EXPECT_EQ(combo(FALLBACK_PALETTE_SHORTCUTS[1]),
            (KeyCombo{KeyCombo::CTRL | KeyCombo::SHIFT, 0x20}));
}

struct StrictCase {
  std::string_view name;
  std::string_view palette;
  std::vector<std::optional<std::string>> rules;
  std::vector<std::string_view> held;
  std::optional<std::string_view> error;
  // What the system holds afterwards, which the caller removes after a failure.
  std::vector<std::int32_t> ids;
};

TEST(RegisterShortcuts, StrictStopsAtTheFirstRefusalAndLeavesTheRestToTheCaller) {
  const std::optional<std::string> none;
  for (const StrictCase& c : std::vector<StrictCase>{
           {"everything free",
            "Ctrl+Space",
            {"Ctrl+Alt+K", none, "Ctrl+Alt+L"},
            {},
            std::nullopt,
            {1, 100, 102}},
           {"palette taken: nothing registered",
            "Ctrl+Space",
            {"Ctrl+Alt+K"},
            {"Ctrl+Space"},
            "Ctrl+Space is already in use.",
            {}},
           {"palette named canonically",
            "alt + ctrl + p",
            {"Ctrl+Alt+K"},
            {"Ctrl+Alt+P"},
            "Ctrl+Alt+P is already in use.",
            {}},
           {"a taken rule shortcut: earlier ones stay",
            "Ctrl+Space",
            {"Ctrl+Alt+K", none, "shift+ctrl+l", "Ctrl+Alt+M"},
            {"Ctrl+Shift+L"},
            "Ctrl+Shift+L is unavailable for r2",
            {1, 100}},
           {"the first rule's shortcut taken",
            "Ctrl+Space",
            {"Ctrl+Alt+Space"},
            {"Ctrl+Alt+Space"},
            "Ctrl+Alt+Space is unavailable for r0",
            {1}},
       }) {
    SCOPED_TRACE(c.name);
    FakeShell shell = holding(c.held);
    UiState ui;
    ui.notice = EARLIER_NOTICE;
    const KeyCombo before = combo("Ctrl+Alt+9");
    ui.palette_shortcut = before;
    const Rulebook book = rulebook(c.palette, c.rules);

    const auto result = register_shortcuts(ui, shell, book, RegistrationMode::Strict);

    if (c.error) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), *c.error);
    } else {
      EXPECT_TRUE(result.has_value()) << result.error();
    }
    EXPECT_EQ(ui.hotkey_ids, c.ids);
    EXPECT_EQ(shell.registered_ids(), c.ids);
    // Strict mode never falls back and never writes the notice.
    EXPECT_EQ(ui.notice, EARLIER_NOTICE);
    EXPECT_EQ(ui.palette_shortcut, c.ids.empty() ? before : book.palette);
    for (const auto& attempt : shell.attempts) {
      if (attempt.id == 1) {
        EXPECT_EQ(attempt.combo(), book.palette);
      }
    }
  }
}

TEST(RegisterShortcuts, OnlyAddsToWhatTheCallerKeptRegistered) {
  FakeShell shell;
  UiState ui;
  const Rulebook first = rulebook("Ctrl+Space", {"Ctrl+Alt+K"});
  ASSERT_TRUE(register_shortcuts(ui, shell, first, RegistrationMode::Strict).has_value());

  // Registering the same rulebook again without unregistering: the system refuses the
  // palette, and nothing already held is touched.
  const auto again = register_shortcuts(ui, shell, first, RegistrationMode::Strict);
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error(), "Ctrl+Space is already in use.");
  EXPECT_EQ(ui.hotkey_ids, (std::vector<std::int32_t>{1, 100}));
  EXPECT_TRUE(shell.unregistered.empty());
}

TEST(PaletteShortcutLabel, TheRegisteredCombinationOrTrayOnly) {
  UiState ui;
  EXPECT_EQ(palette_shortcut_label(ui), "Tray only");
  ui.palette_shortcut = combo("shift+alt+ctrl+0");
  EXPECT_EQ(palette_shortcut_label(ui), "Ctrl+Alt+Shift+0");
}

}  // namespace
}  // namespace pm
