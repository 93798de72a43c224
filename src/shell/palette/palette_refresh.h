#pragma once
// The palette brought up to date with its edit text: the query and the rules behind the rows
// follow the text, and the port shows the rows, status line and header computed for it.
#include "execute/stop/stop_flags.h"
#include "shell/shell_port.h"
#include "shell/ui_state.h"

namespace pm {

// Reads the edit text into `query`, computes the view over the rulebook in force for the held
// target (or the preview without one), keeps its rules in `row_rules` and has the port show it.
void refresh_palette(UiState& ui, ShellPort& shell, const StopFlags& flags);

}  // namespace pm
