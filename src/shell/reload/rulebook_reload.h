#pragma once
// The reload pass: an edit of rules.yaml is read with the cap, compiled, put to the user where it
// binds new shortcuts or changes the exclusions, registered strictly, saved as last-good.yaml and
// only then put in force and sent to the executor. A rejected edit changes nothing in force and
// keeps its reason for "View last error…".
#include <string_view>

#include "base/file.h"
#include "execute/stop/stop_flags.h"
#include "shell/shell_port.h"
#include "shell/ui_state.h"

namespace pm {

// A pass does nothing while a command runs or the palette is visible, forced or not, so the next
// tick retries. Unforced, it also does nothing while the file's stamp stays as last examined,
// and ends quietly when the text compiles to the rulebook in force.
void reload_rulebook(UiState& ui, ShellPort& shell, const StopFlags& flags, bool forced);

// Moves last-good.new over last-good.yaml in `profile_dir`.
[[nodiscard]] IoResult<void> replace_last_good(ShellPort& shell, std::string_view new_path,
                                               std::string_view profile_dir);

}  // namespace pm
