#pragma once
// What each command of the Options menu does once the menu has closed and the palette has been
// dealt with: pausing and resuming, the rulebook and history in Notepad, a forced reload, the
// last reload error, clearing the history, the two capture tests, About and Exit. Every refusal
// or result is a status message or a box; nothing here waits for the executor.
#include <cstdint>
#include <optional>
#include <string_view>

#include "execute/desktop.h"
#include "execute/stop/stop_flags.h"
#include "execute/target/target_window.h"
#include "shell/shell_port.h"
#include "shell/ui_state.h"

namespace pm {

struct OptionsPorts {
  ShellPort& shell;
  const Desktop& desktop;
  StopFlags& flags;
};

// What the menu saw when it opened: the cursor, whose monitor the display test captures, and a
// copy of the palette's target, which the window test uses even when the palette has closed
// since.
struct MenuOpening {
  Point cursor;
  std::optional<TargetWindow> target;
};

// Carries out `command` (a MenuCommand; 0 and unknown ids do nothing).
void run_options_command(UiState& ui, const OptionsPorts& ports, std::uint32_t command,
                         const MenuOpening& opening);

}  // namespace pm
