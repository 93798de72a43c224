#pragma once
// The UI thread's own state: created by the program's entry, passed by reference to every UI
// function, never touched by another thread, so it needs no lock. A plain struct: each part of
// the desktop shell adds the fields it owns.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "execute/loaded_rulebook.h"
#include "execute/target/target_window.h"
#include "rules/shortcut.h"
#include "shell/reload/rules_stamp.h"

namespace pm {

struct UiState {
  // What the last reload pass examined of rules.yaml; none at start, so the first pass always
  // reads the file.
  std::optional<RulesStamp> rules_stamp;
  // The profile folder, as built at start.
  std::string profile_dir;
  // The shortcut ids registered on the palette window and not yet unregistered, in
  // registration order: exactly what the system holds for us.
  std::vector<std::int32_t> hotkey_ids;
  // What a lenient registration could not register; shown by the palette while nothing is
  // typed, cleared by an accepted reload.
  std::string notice;
  // The palette shortcut actually registered; none means the palette has no shortcut.
  std::optional<KeyCombo> palette_shortcut;
  // The rule behind each palette row, in list order, and the edit text they were built from.
  std::vector<std::size_t> row_rules;
  std::string query;
  // Text of the last failed or rejected reload pass, for "View last error…".
  std::optional<std::string> last_error;
  // The window captured when the palette opened.
  std::optional<TargetWindow> target;
  // The rulebook in force.
  SharedRulebook rulebook;
  // The paused state that the tray tip last showed.
  bool tray_paused = false;
  // Set by Options > Exit: the message loop returns.
  bool exit = false;
};

// What the palette's status line, the reload message, the tray tip, the Options menu and the
// About text call the palette shortcut.
inline constexpr std::string_view TRAY_ONLY = "Tray only";

// The registered palette shortcut as format_key_combo shows it, or "Tray only".
[[nodiscard]] std::string palette_shortcut_label(const UiState& ui);

}  // namespace pm
