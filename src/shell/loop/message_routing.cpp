#include "shell/loop/message_routing.h"

#include <algorithm>

#include "shell/messages.h"
#include "shell/reload/shortcut_registration.h"

namespace pm {

KeyCombo pressed_combo(std::uint64_t hotkey_lparam) noexcept {
  // The no-repeat flag belongs to the registration, not to what was pressed.
  const auto modifiers = static_cast<std::uint32_t>(hotkey_lparam & 0xFFFF) & ~MODIFIER_NOREPEAT;
  return {modifiers, static_cast<std::uint32_t>((hotkey_lparam >> 16) & 0xFFFF)};
}

HotkeyResponse hotkey_response(std::int32_t id, KeyCombo pressed,
                               std::span<const std::int32_t> hotkey_ids,
                               const Rulebook& in_force) noexcept {
  if (id == HOTKEY_PALETTE) return {HotkeyAction::TogglePalette};
  if (id < HOTKEY_RULE_BASE || std::ranges::find(hotkey_ids, id) == hotkey_ids.end()) {
    return {HotkeyAction::PassOn};
  }
  const auto rule = static_cast<std::size_t>(id - HOTKEY_RULE_BASE);
  if (rule >= in_force.rules.size() || in_force.rules[rule].shortcut != pressed) {
    return {HotkeyAction::PassOn};
  }
  return {HotkeyAction::RunRule, rule};
}

TrayAction tray_response(std::uint32_t event) noexcept {
  switch (event) {
    case CONTEXT_MENU_MESSAGE:
    case RIGHT_BUTTON_UP_MESSAGE:
      return TrayAction::ShowOptions;
    case LEFT_BUTTON_UP_MESSAGE:
      return TrayAction::TogglePalette;
    default:
      return TrayAction::Nothing;
  }
}

PaletteCommandAction palette_command_response(std::uint64_t command,
                                              bool palette_visible) noexcept {
  if (!palette_visible) return PaletteCommandAction::Nothing;
  const auto control = static_cast<std::uint32_t>(command & 0xFFFF);
  const auto notification = static_cast<std::uint32_t>((command >> 16) & 0xFFFF);
  if (control == PALETTE_LIST_ID && notification == LIST_DOUBLE_CLICK_NOTIFICATION) {
    return PaletteCommandAction::Dispatch;
  }
  if (control == PALETTE_EDIT_ID && notification == EDIT_CHANGE_NOTIFICATION) {
    return PaletteCommandAction::Refresh;
  }
  return PaletteCommandAction::Nothing;
}

DeactivateAction deactivate_response(std::uint64_t close_request, bool palette_visible,
                                     bool palette_is_foreground) noexcept {
  if (!palette_visible) return DeactivateAction::Nothing;
  if (close_request == 1) return DeactivateAction::CloseRestoring;
  if (palette_is_foreground) return DeactivateAction::Nothing;
  return DeactivateAction::CloseWithoutRestoring;
}

TimerAction timer_response(std::uintptr_t id) noexcept {
  switch (id) {
    case TIMER_RELOAD:
      return TimerAction::Reload;
    case TIMER_STATUS:
      return TimerAction::HideStatus;
    case TIMER_PRUNE:
      return TimerAction::CleanHistory;
    default:
      return TimerAction::Nothing;
  }
}

}  // namespace pm
