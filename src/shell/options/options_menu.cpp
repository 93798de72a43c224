/*
 * Builds the Options menu and its box texts as plain values and makes the two decisions that need
 * no window: what a press of Pause or Resume does, and what happens to the palette and foreground
 * after the menu closes. The functions keep no state and touch no flag, so the caller has to apply
 * each result itself.
 */
#include "shell/options/options_menu.h"

#include <format>

namespace pm {

std::vector<MenuItem> options_menu_items(const MenuState& state) {
  std::vector<MenuItem> items;
  // Windows menus set the text after the tab in the shortcut column.
  items.push_back({CMD_OPEN_PALETTE, std::format("Open Pellmoran\t{}", state.palette_label)});
  items.push_back({CMD_PAUSE_RESUME, state.paused ? "Resume commands" : "Pause commands"});
  // An empty item has id 0, which is what makes it a separator.
  items.push_back({});
  items.push_back({CMD_EDIT_RULES, "Edit rules and shortcuts…"});
  items.push_back({CMD_RELOAD_RULEBOOK, "Reload rulebook"});
  // Optional items shift the positions of those below them, so a choice must be identified by its
  // id, not by its index.
  if (state.has_last_error) items.push_back({CMD_VIEW_LAST_ERROR, "View last error…"});
  items.push_back({});
  items.push_back({CMD_OPEN_HISTORY, "Open local history…"});
  items.push_back({CMD_CLEAR_HISTORY, "Clear history…"});
  if (state.has_target) items.push_back({CMD_TEST_WINDOW_CAPTURE, "Test window capture…"});
  items.push_back({CMD_TEST_MONITOR_CAPTURE, "Test monitor capture…"});
  items.push_back({});
  items.push_back({CMD_ABOUT, "About and shortcuts"});
  items.push_back({CMD_EXIT, "Exit Pellmoran"});
  return items;
}

std::string monitor_capture_question(std::uint32_t fps) {
  return std::format(
      "Capture the entire display under this menu for five seconds?\n\nPellmoran counts changed "
      "regions on your GPU at up to {} FPS. No images are saved or sent. Press Esc to stop.",
      fps);
}

std::string window_capture_question(std::uint32_t fps) {
  return std::format(
      "Capture only the selected window for five seconds?\n\nPellmoran counts frames locally at "
      "up to {} FPS. No images are saved or sent. Press Esc to stop.",
      fps);
}

// The 500 ms and 30 pixels are literal text and do not follow a change to the limits themselves.
// The four arguments fill the placeholders strictly in order.
std::string about_text(std::string_view palette_label, std::size_t rules,
                       std::uint16_t retention_days, std::string_view profile_dir) {
  return std::format(
      "Pellmoran   0.1.0     /     Rules only\n\n{} opens the palette. Choose a row with the "
      "arrow keys, then press Enter. Ctrl+, opens Options.\n\nEsc cancels a command. A second "
      "tap within 500 ms or moving the mouse over 30 pixels during a run pauses commands. "
      "Resume from the tray.\n\n{} enabled rules. History retention: {} days.\n{}\n\nNo model, "
      "microphone or network service is active.",
      palette_label, rules, retention_days, profile_dir);
}

PauseToggle pause_or_resume(bool paused, bool command_running) noexcept {
  if (!paused) return {true, true, false, STATUS_PAUSED};
  if (command_running) return {true, false, false, STATUS_PAUSED};
  // Clearing the tick keeps an Esc from before the pause from counting as the first of two quick
  // taps.
  return {false, false, true, STATUS_READY};
}

MenuReturn menu_return(std::uint32_t chosen, bool palette_visible, bool had_foreground,
                       bool palette_now_foreground) noexcept {
  if (palette_visible) {
    return chosen == 0 || chosen == CMD_OPEN_PALETTE ? MenuReturn::FocusPalette
                                                     : MenuReturn::ClosePalette;
  }
  // The foreground is given back only if a window was remembered and the palette's window holds it
  // now; if another window has taken it, that one keeps it. This also applies when the menu was
  // dismissed with id 0.
  return had_foreground && palette_now_foreground ? MenuReturn::RestoreForeground
                                                  : MenuReturn::RunCommand;
}

}  // namespace pm
