#pragma once
// The Options menu as data: its items for the current state, the texts of its boxes and status
// messages, and the decisions of its commands that need no window.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pm {

enum MenuCommand : std::uint32_t {
  CMD_OPEN_PALETTE = 1,
  CMD_PAUSE_RESUME = 2,
  CMD_EDIT_RULES = 3,
  CMD_RELOAD_RULEBOOK = 4,
  CMD_VIEW_LAST_ERROR = 5,
  CMD_OPEN_HISTORY = 6,
  CMD_CLEAR_HISTORY = 7,
  CMD_TEST_MONITOR_CAPTURE = 8,
  CMD_ABOUT = 9,
  CMD_EXIT = 10,
  CMD_TEST_WINDOW_CAPTURE = 11,
};

// A string item with its command id, or a separator line (id 0, no text).
struct MenuItem {
  std::uint32_t id = 0;
  std::string text;
  [[nodiscard]] bool separator() const noexcept { return id == 0; }
  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct MenuState {
  std::string_view palette_label;
  bool paused = false;
  bool has_last_error = false;  // "View last error…" is offered only then
  bool has_target = false;      // the window capture test needs the window the palette opened on
};

// The items in menu order; the menu is built anew on every opening from these.
[[nodiscard]] std::vector<MenuItem> options_menu_items(const MenuState& state);

// Box flags: the warning icon; Yes/No with the warning icon and No as default; OK/Cancel with the
// question icon and Cancel as default; the information icon.
inline constexpr std::uint32_t MENU_WARNING_FLAGS = 0x30;
inline constexpr std::uint32_t CLEAR_HISTORY_FLAGS = 0x134;
inline constexpr std::uint32_t CAPTURE_TEST_FLAGS = 0x121;
inline constexpr std::uint32_t ABOUT_FLAGS = 0x40;
// The accepted answers of the questions.
inline constexpr int ANSWER_OK = 1;

inline constexpr std::string_view CLEAR_HISTORY_QUESTION =
    "Permanently delete local command history?";
[[nodiscard]] std::string monitor_capture_question(std::uint32_t fps);
[[nodiscard]] std::string window_capture_question(std::uint32_t fps);

// The About text: the palette shortcut, the rulebook in force's rule count and retention, and
// the profile folder.
[[nodiscard]] std::string about_text(std::string_view palette_label, std::size_t rules,
                                     std::uint16_t retention_days, std::string_view profile_dir);

inline constexpr std::string_view STATUS_PAUSED = "Paused";
inline constexpr std::string_view STATUS_READY = "Ready";
inline constexpr std::string_view WAIT_FOR_COMMAND = "Wait for the current command";
inline constexpr std::string_view NO_HISTORY_YET = "No local history yet";
inline constexpr std::string_view CAPTURE_EXCLUDED = "Screen capture disabled by exclusions";
inline constexpr std::string_view MONITOR_TEST_STARTED = "Testing DXGI for 5 seconds. Esc to stop";
inline constexpr std::string_view WINDOW_TEST_STARTED = "Testing window capture. Esc to stop";
inline constexpr std::string_view NOTEPAD_FAILED = "Unable to open Notepad";

// Pause stops a running command at its next check; Resume is refused while a command still
// runs, which leaves commands paused. The status always says the state afterwards.
struct PauseToggle {
  bool paused = false;        // the flag afterwards
  bool request_stop = false;  // set the stop flag (after the paused flag)
  bool reset_esc_tick = false;
  std::string_view status;
  friend bool operator==(const PauseToggle&, const PauseToggle&) = default;
};
[[nodiscard]] PauseToggle pause_or_resume(bool paused, bool command_running) noexcept;

// What happens around a chosen command once the menu has closed.
enum class MenuReturn : std::uint8_t {
  FocusPalette,       // the palette stays open and its edit box gets the focus; nothing more
  ClosePalette,       // close the palette, restoring the foreground, then the command
  RestoreForeground,  // give the remembered window the foreground back, then the command
  RunCommand,         // just the command (id 0: nothing)
};
// `palette_visible`: as it was when the menu opened; `palette_now_foreground`: the palette
// window holds the foreground after the menu closed.
[[nodiscard]] MenuReturn menu_return(std::uint32_t chosen, bool palette_visible,
                                     bool had_foreground, bool palette_now_foreground) noexcept;

}  // namespace pm
