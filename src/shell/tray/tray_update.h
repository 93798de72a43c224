#pragma once
// The tray icon brought up to date with the paused state and the palette shortcut in force.
#include "execute/stop/stop_flags.h"
#include "shell/shell_port.h"
#include "shell/ui_state.h"

namespace pm {

// Notes the paused state now in force as the one the tray shows (`tray_paused`) and has the port
// add the icon (`add`: at start, and once the system's shell has restarted) or modify it, with
// the tip for that state and the palette shortcut.
void update_tray(UiState& ui, ShellPort& shell, const StopFlags& flags, bool add);

}  // namespace pm
