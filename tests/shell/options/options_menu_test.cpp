/*
 * Checks the parts of the Options menu that need no shell or desktop: which items it lists, the
 * wording of its boxes, what the pause item does and what follows once the menu closes. Plain
 * values go in and whole results are compared, so a changed label, id or order fails here. The
 * commands behind the ids are run elsewhere, through run_options_command.
 */
#include "shell/options/options_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pm {
namespace {

// The twelve entries present in any state, empty ones between the groups included. Ids 5 and 11
// are missing because those items depend on the state and are inserted by the test.
std::vector<MenuItem> always(std::string_view label, bool paused) {
  return {{1, "Open Pellmoran\t" + std::string(label)},
          {2, paused ? "Resume commands" : "Pause commands"},
          {},
          {3, "Edit rules and shortcuts…"},
          {4, "Reload rulebook"},
          {},
          {6, "Open local history…"},
          {7, "Clear history…"},
          {8, "Test monitor capture…"},
          {},
          {9, "About and shortcuts"},
          {10, "Exit Pellmoran"}};
}

TEST(OptionsMenu, ItemsFollowTheState) {
  EXPECT_EQ(options_menu_items({"Ctrl+Space", false, false, false}), always("Ctrl+Space", false));
  EXPECT_EQ(options_menu_items({"Tray only", true, false, false}), always("Tray only", true));

  std::vector<MenuItem> full = always("Ctrl+Space", false);
  // The order of the two inserts matters. The first goes in after Reload and moves the later items
  // down by one, so Test monitor capture is at 9 when the second goes in before it.
  full.insert(full.begin() + 5, {5, "View last error…"});
  full.insert(full.begin() + 9, {11, "Test window capture…"});
  EXPECT_EQ(options_menu_items({"Ctrl+Space", false, true, true}), full);

  const std::vector<MenuItem> target_only = options_menu_items({"Ctrl+Space", false, false, true});
  // Twelve plus one. Without the error item, the window test sits at 8 instead of 9.
  ASSERT_EQ(target_only.size(), 13U);
  EXPECT_EQ(target_only[8], (MenuItem{11, "Test window capture…"}));
  EXPECT_EQ(target_only[9], (MenuItem{8, "Test monitor capture…"}));
}

TEST(OptionsMenu, BoxTexts) {
  EXPECT_EQ(monitor_capture_question(30),
            "Capture the entire display under this menu for five seconds?\n\nPellmoran counts "
            "changed regions on your GPU at up to 30 FPS. No images are saved or sent. Press Esc "
            "to stop.");
  EXPECT_EQ(window_capture_question(5),
            "Capture only the selected window for five seconds?\n\nPellmoran counts frames locally "
            "at up to 5 FPS. No images are saved or sent. Press Esc to stop.");
  // The label, rule count, days and folder are arguments. The 500 ms and 30 pixels are not, so
  // this text has to change along with that wording.
  EXPECT_EQ(about_text("Tray only", 12, 7, "C:\\Users\\u\\AppData\\Local\\Pellmoran"),
            "Pellmoran   0.1.0     /     Rules only\n\nTray only opens the palette. Choose a row "
            "with the arrow keys, then press Enter. Ctrl+, opens Options.\n\nEsc cancels a "
            "command. A second tap within 500 ms or moving the mouse over 30 pixels during a run "
            "pauses commands. Resume from the tray.\n\n12 enabled rules. History retention: 7 "
            "days.\nC:\\Users\\u\\AppData\\Local\\Pellmoran\n\nNo model, microphone or network "
            "service is active.");
}

// Pausing gives the same result whether or not a command runs; only resuming depends on it. The
// refused resume shows the same word as a pause but differs in the second value.
TEST(OptionsMenu, PauseAndResume) {
  struct Case {
    std::string_view name;
    bool paused, running;
    PauseToggle toggle;
  };
  for (const Case& c : std::vector<Case>{
           {"pause while idle", false, false, {true, true, false, "Paused"}},
           {"pause stops a running command", false, true, {true, true, false, "Paused"}},
           {"resume", true, false, {false, false, true, "Ready"}},
           {"resume refused while a command runs", true, true, {true, false, false, "Paused"}},
       }) {
    EXPECT_EQ(pause_or_resume(c.paused, c.running), c.toggle) << c.name;
  }
}

// With the palette visible the choice decides: 0 and CMD_OPEN_PALETTE keep it, CMD_ABOUT closes
// it. From the tray the foreground decides instead. It is restored only when a window had it
// before and the palette has it now; the last two rows each drop one of these conditions.
TEST(OptionsMenu, WhatFollowsTheMenu) {
  struct Case {
    std::string_view name;
    std::uint32_t chosen;
    bool visible, had_foreground, palette_foreground;
    MenuReturn result;
  };
  for (const Case& c : std::vector<Case>{
           {"palette open, dismissed", 0, true, true, true, MenuReturn::FocusPalette},
           {"palette open, open chosen", CMD_OPEN_PALETTE, true, true, true,
            MenuReturn::FocusPalette},
           {"palette open, another command", CMD_ABOUT, true, true, true, MenuReturn::ClosePalette},
           {"tray, dismissed", 0, false, true, true, MenuReturn::RestoreForeground},
           {"tray, command", CMD_CLEAR_HISTORY, false, true, true, MenuReturn::RestoreForeground},
           {"tray, foreground elsewhere already", CMD_EXIT, false, true, false,
            MenuReturn::RunCommand},
           {"tray, nothing had the foreground", CMD_EXIT, false, false, true,
            MenuReturn::RunCommand},
       }) {
    EXPECT_EQ(menu_return(c.chosen, c.visible, c.had_foreground, c.palette_foreground), c.result)
        << c.name;
  }
}

}  // namespace
}  // namespace pm
