#pragma once
// The reload pass: an edit of rules.yaml is read with the cap, compiled, put to the user where it
// binds new shortcuts or changes the exclusions, registered strictly, saved as last-good.yaml and
// only then put in force and sent to the executor. A rejected edit changes nothing in force and
// keeps its reason for "View last error…".
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/file.h"
#include "execute/loaded_rulebook.h"
#include "shell/reload_approval.h"
#include "shell/shell_port.h"
#include "shell/ui_state.h"

namespace pm {

// The UI thread's state that the pass owns besides the shortcut fields of UiState.
struct ReloadFields {
  std::string profile_dir;
  // What the last pass examined; none at start, so the first pass always reads the file.
  std::optional<RulesStamp> rules_stamp;
  // The rulebook in force; never null.
  SharedRulebook rulebook;
  std::optional<std::string> last_error;
};

// What the pass needs of the rest of the program.
struct ReloadHooks {
  // Sends the executor a Reload job with the rulebook now in force; false when it has gone.
  std::function<bool(const SharedRulebook&)> send_reload;
  // Refreshes the tray tip after the palette shortcut may have changed.
  std::function<void()> update_tray;
};

// A pass does nothing while a command runs or the palette is visible, forced or not, so the next
// tick retries. Unforced, it also does nothing while the file's stamp stays as last examined,
// and ends quietly when the text compiles to the rulebook in force.
void reload_rulebook(UiState& ui, ReloadFields& fields, ShellPort& shell, const ReloadHooks& hooks,
                     bool forced, bool command_running, bool palette_visible);

// Moves last-good.new over last-good.yaml in `profile_dir`.
[[nodiscard]] IoResult<void> replace_last_good(ShellPort& shell, std::string_view new_path,
                                               std::string_view profile_dir);

}  // namespace pm
