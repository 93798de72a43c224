#include "shell/loop/message_routing.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "rules/rulebook.h"
#include "shell/messages.h"

namespace pm {
namespace {

Rulebook compiled(std::string_view text) {
  auto book = compile_rulebook(text);
  EXPECT_TRUE(book.has_value()) << (book ? "" : book.error());
  return book ? std::move(*book) : Rulebook{};
}

constexpr KeyCombo CTRL_ALT_M{KeyCombo::CTRL | KeyCombo::ALT, 'M'};
constexpr KeyCombo CTRL_SHIFT_L{KeyCombo::CTRL | KeyCombo::SHIFT, 'L'};

// A WM_HOTKEY lParam: the modifier flags in the low word, the virtual key in the high word.
constexpr std::uint64_t lparam(std::uint32_t modifiers, std::uint32_t key) {
  return static_cast<std::uint64_t>(key) << 16 | modifiers;
}

TEST(MessageRouting, PressedCombinationFromTheHotkeyMessage) {
  EXPECT_EQ(pressed_combo(lparam(3, 'M')), CTRL_ALT_M);
  EXPECT_EQ(pressed_combo(lparam(6, 'L')), CTRL_SHIFT_L);
  // Should a system report the registration's no-repeat flag, it is still the same press.
  EXPECT_EQ(pressed_combo(lparam(0x4003, 'M')), CTRL_ALT_M);
  // The Windows key is a modifier no shortcut has, so it stays and makes the press another one.
  EXPECT_EQ(pressed_combo(lparam(0xB, 'M')), (KeyCombo{0xB, 'M'}));
  EXPECT_EQ(pressed_combo(lparam(2, 0x20) | 0xFFFF'0000'0000ULL), (KeyCombo{2, 0x20}));
}

TEST(MessageRouting, HotkeysRunOnlyWhatIsStillRegistered) {
  // Every rule has a shortcut, so only the registered ids decide here.
  std::string text = "version: 1\nrules:\n";
  for (int i = 0; i < 256; ++i) {
    text += "  - {id: r" + std::to_string(i) + ", trigger: {exact: r" + std::to_string(i) +
            "}, action: maximize}\n";
  }
  Rulebook book = compiled(text);
  ASSERT_EQ(book.rules.size(), 256U);
  for (CompiledRule& rule : book.rules) rule.shortcut = CTRL_ALT_M;

  const std::vector<std::int32_t> ids = {1, 100, 102, 355};
  struct Case {
    std::int32_t id;
    std::vector<std::int32_t> registered;
    HotkeyResponse response;
  };
  for (const Case& c : std::vector<Case>{
           {1, ids, {HotkeyAction::TogglePalette}},
           // The palette's id toggles even when it is not in the list (a late message).
           {1, {}, {HotkeyAction::TogglePalette}},
           {100, ids, {HotkeyAction::RunRule, 0}},
           {102, ids, {HotkeyAction::RunRule, 2}},
           {355, ids, {HotkeyAction::RunRule, 255}},
           {101, ids, {HotkeyAction::PassOn}},
           {100, {1}, {HotkeyAction::PassOn}},
           {2, {1, 2}, {HotkeyAction::PassOn}},
           {99, {99}, {HotkeyAction::PassOn}},
           {0, {0}, {HotkeyAction::PassOn}},
           {-1, {-1}, {HotkeyAction::PassOn}},
       }) {
    EXPECT_EQ(hotkey_response(c.id, CTRL_ALT_M, c.registered, book), c.response) << c.id;
  }
}

// A WM_HOTKEY for "max" (Ctrl+Alt+M, id 101 = rule 1) taken from the queue after a reload put
// another rulebook in force, with the new rulebook's shortcuts registered under the same ids.
TEST(MessageRouting, AHotkeyQueuedBeforeAReloadRunsOnlyTheRuleThatWasPressed) {
  constexpr std::string_view BEFORE = R"(version: 1
rules:
  - {id: left, trigger: {exact: left}, action: snap_left, shortcut: Ctrl+Shift+L}
  - {id: max, trigger: {exact: max}, action: maximize, shortcut: Ctrl+Alt+M}
)";
  struct Case {
    std::string_view name;
    std::string_view after;  // the rulebook in force when the message is handled
    HotkeyResponse response;
  };
  for (const Case& c : std::vector<Case>{
           {"the same rule at the same place", BEFORE, {HotkeyAction::RunRule, 1}},
           {"a rule added after it",
            R"(version: 1
rules:
  - {id: left, trigger: {exact: left}, action: snap_left, shortcut: Ctrl+Shift+L}
  - {id: max, trigger: {exact: max}, action: maximize, shortcut: Ctrl+Alt+M}
  - {id: min, trigger: {exact: min}, action: minimize, shortcut: Ctrl+Alt+N}
)",
            {HotkeyAction::RunRule, 1}},
           {"moved: another rule with a shortcut now has its place",
            R"(version: 1
rules:
  - {id: max, trigger: {exact: max}, action: maximize, shortcut: Ctrl+Alt+M}
  - {id: left, trigger: {exact: left}, action: snap_left, shortcut: Ctrl+Shift+L}
)",
            {HotkeyAction::PassOn}},
           {"a rule without a shortcut inserted before it",
            R"(version: 1
rules:
  - {id: left, trigger: {exact: left}, action: snap_left, shortcut: Ctrl+Shift+L}
  - {id: close, trigger: {exact: close}, action: minimize}
  - {id: max, trigger: {exact: max}, action: maximize, shortcut: Ctrl+Alt+M}
)",
            {HotkeyAction::PassOn}},
           {"removed: its place is past the rules",
            R"(version: 1
rules:
  - {id: left, trigger: {exact: left}, action: snap_left, shortcut: Ctrl+Shift+L}
)",
            {HotkeyAction::PassOn}},
           {"the same rule given another shortcut",
            R"(version: 1
rules:
  - {id: left, trigger: {exact: left}, action: snap_left, shortcut: Ctrl+Shift+L}
  - {id: max, trigger: {exact: max}, action: maximize, shortcut: Ctrl+Alt+X}
)",
            {HotkeyAction::PassOn}},
       }) {
    SCOPED_TRACE(c.name);
    const Rulebook after = compiled(c.after);
    // Id 101 counts as held in every case, so that only the combination decides (after a
    // removal the list of ids would refuse the message as well).
    std::vector<std::int32_t> held = {1, 101};
    EXPECT_EQ(hotkey_response(101, pressed_combo(lparam(3, 'M')), held, after), c.response);
  }
}

TEST(MessageRouting, TrayClicks) {
  EXPECT_EQ(tray_response(0x7B), TrayAction::ShowOptions);
  EXPECT_EQ(tray_response(0x205), TrayAction::ShowOptions);
  EXPECT_EQ(tray_response(0x202), TrayAction::TogglePalette);
  for (const std::uint32_t other : {0x200U, 0x201U, 0x203U, 0x204U, 0x206U, 0x400U, 0U}) {
    EXPECT_EQ(tray_response(other), TrayAction::Nothing) << other;
  }
}

TEST(MessageRouting, PaletteCommandsOnlyWhileVisible) {
  const auto command = [](std::uint32_t control, std::uint32_t notification) {
    return static_cast<std::uint64_t>(notification) << 16 | control;
  };
  struct Case {
    std::uint64_t command;
    bool visible;
    PaletteCommandAction action;
  };
  for (const Case& c : std::vector<Case>{
           {command(102, 2), true, PaletteCommandAction::Dispatch},
           {command(101, 0x300), true, PaletteCommandAction::Refresh},
           {command(102, 2), false, PaletteCommandAction::Nothing},
           {command(101, 0x300), false, PaletteCommandAction::Nothing},
           {command(101, 2), true, PaletteCommandAction::Nothing},
           {command(102, 0x300), true, PaletteCommandAction::Nothing},
           {command(102, 1), true, PaletteCommandAction::Nothing},  // a selection change
           {command(101, 0x400), true, PaletteCommandAction::Nothing},
           // Bits above the WM_COMMAND word pair are not part of either word.
           {command(102, 2) | (1ULL << 40), true, PaletteCommandAction::Dispatch},
       }) {
    EXPECT_EQ(palette_command_response(c.command, c.visible), c.action) << std::hex << c.command;
  }
}

TEST(MessageRouting, Deactivation) {
  using enum DeactivateAction;
  EXPECT_EQ(deactivate_response(1, true, true), CloseRestoring);
  EXPECT_EQ(deactivate_response(1, true, false), CloseRestoring);
  EXPECT_EQ(deactivate_response(0, true, true), Nothing);
  EXPECT_EQ(deactivate_response(0, true, false), CloseWithoutRestoring);
  EXPECT_EQ(deactivate_response(2, true, false), CloseWithoutRestoring);
  for (const std::uint64_t w : {0ULL, 1ULL}) {
    EXPECT_EQ(deactivate_response(w, false, false), Nothing);
    EXPECT_EQ(deactivate_response(w, false, true), Nothing);
  }
}

TEST(MessageRouting, TimersOtherThanTheThreeAreSwallowed) {
  EXPECT_EQ(timer_response(1), TimerAction::Reload);
  EXPECT_EQ(timer_response(2), TimerAction::HideStatus);
  EXPECT_EQ(timer_response(3), TimerAction::CleanHistory);
  for (const std::uintptr_t other : {0U, 4U, 100U}) {
    EXPECT_EQ(timer_response(other), TimerAction::Nothing) << other;
  }
}

}  // namespace
}  // namespace pm
