#pragma once
// What the message loop does with the palette window's shortcut, tray, command, deactivation
// and timer messages: pure decisions over the message's parameters and what the loop knows.
#include <cstddef>
#include <cstdint>
#include <span>

#include "rules/rulebook.h"
#include "rules/shortcut.h"

namespace pm {

// System message values that the decisions read (the Windows headers' names are macros).
inline constexpr std::uint32_t CONTEXT_MENU_MESSAGE = 0x7B;
inline constexpr std::uint32_t LEFT_BUTTON_UP_MESSAGE = 0x202;
inline constexpr std::uint32_t RIGHT_BUTTON_UP_MESSAGE = 0x205;
inline constexpr std::uint32_t LIST_DOUBLE_CLICK_NOTIFICATION = 2;
inline constexpr std::uint32_t EDIT_CHANGE_NOTIFICATION = 0x300;

enum class HotkeyAction : std::uint8_t {
  TogglePalette,
  RunRule,  // `rule` is the index of the rule whose shortcut was pressed
  PassOn,   // not ours (any more): translated and dispatched like any other message
};

struct HotkeyResponse {
  HotkeyAction action = HotkeyAction::PassOn;
  std::size_t rule = 0;

  friend bool operator==(const HotkeyResponse&, const HotkeyResponse&) = default;
};

// The combination that a WM_HOTKEY message reports in its lParam: the modifier flags in the
// low word, the virtual key in the high word.
[[nodiscard]] KeyCombo pressed_combo(std::uint64_t hotkey_lparam) noexcept;

// A rule's id runs its rule only while it is still registered, and only when what was pressed
// is that rule's shortcut in `in_force`: a message queued before a reload swapped the rulebook
// names a rule by its old index, which may now be another rule (moved or inserted) or none.
// Either way it runs nothing.
[[nodiscard]] HotkeyResponse hotkey_response(std::int32_t id, KeyCombo pressed,
                                             std::span<const std::int32_t> hotkey_ids,
                                             const Rulebook& in_force) noexcept;

enum class TrayAction : std::uint8_t { Nothing, ShowOptions, TogglePalette };

// By the mouse or notification message that the tray icon reports in lParam.
[[nodiscard]] TrayAction tray_response(std::uint32_t event) noexcept;

enum class PaletteCommandAction : std::uint8_t { Nothing, Dispatch, Refresh };

// A double-click in the list dispatches, an edit change refreshes the rows; only while the
// palette is visible. `command` is the forwarded WM_COMMAND wParam: the control id in its low
// word, the notification in its high word.
[[nodiscard]] PaletteCommandAction palette_command_response(std::uint64_t command,
                                                            bool palette_visible) noexcept;

enum class DeactivateAction : std::uint8_t { Nothing, CloseRestoring, CloseWithoutRestoring };

// A close request gives the target the foreground back; a lost activation closes the palette
// only when another window really is in the foreground now.
[[nodiscard]] DeactivateAction deactivate_response(std::uint64_t close_request,
                                                   bool palette_visible,
                                                   bool palette_is_foreground) noexcept;

enum class TimerAction : std::uint8_t { Nothing, Reload, HideStatus, CleanHistory };

// Unknown timer ids are swallowed.
[[nodiscard]] TimerAction timer_response(std::uintptr_t id) noexcept;

}  // namespace pm
