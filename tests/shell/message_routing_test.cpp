/*
 * Checks how raw message values become actions: hotkey ids, tray codes, command words, activation
 * states and timer ids each go through a function that returns what to do. Plain numbers go in and
 * an enum or small response comes out, so no window or fake shell is needed. The cases keep
 * nothing between them and may run in any order.
 */
#include "shell/message_routing.h"

#include <gtest/gtest.h>

#include <vector>

#include "shell/messages.h"

namespace pm {
namespace {

TEST(MessageRouting, HotkeysRunOnlyWhatIsStillRegistered) {
  // A rule's id is 100 plus its index, so 102 runs rule 2 and 355 runs rule 255. 101 is left out
  // on purpose: it lies between valid ids, yet must be passed on because it is not registered. Ids
  // 2, 99, 0 and -1 are passed on even when the list holds them.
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
    EXPECT_EQ(hotkey_response(c.id, c.registered), c.response) << c.id;
  }
}

TEST(MessageRouting, TrayClicks) {
  EXPECT_EQ(tray_response(0x7B), TrayAction::ShowOptions);
  EXPECT_EQ(tray_response(0x205), TrayAction::ShowOptions);
  EXPECT_EQ(tray_response(0x202), TrayAction::TogglePalette);
  // These include the direct neighbours of 0x202 and 0x205, so matching a range instead of exact
  // values would fail here.
  for (const std::uint32_t other : {0x200U, 0x201U, 0x203U, 0x204U, 0x206U, 0x400U, 0U}) {
    EXPECT_EQ(tray_response(other), TrayAction::Nothing) << other;
  }
}

TEST(MessageRouting, PaletteCommandsOnlyWhileVisible) {
  // Packs the control id into the low 16 bits and the notification above it: command(102, 2) is
  // 0x20066. The cast comes first so that the shift is done in 64 bits.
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

// With the second argument false nothing happens, whatever the others are. The third changes the
// result only for state 0, where true keeps the palette open; state 1 closes and restores either
// way.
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
  // 0 and 4 lie just outside the known ids 1 to 3.
  for (const std::uintptr_t other : {0U, 4U, 100U}) {
    EXPECT_EQ(timer_response(other), TimerAction::Nothing) << other;
  }
}

}  // namespace
}  // namespace pm
