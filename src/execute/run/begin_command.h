#pragma once
// The gate every rule run and capture test passes on the UI thread before it is handed to the
// executor: nothing starts while another command runs, while commands are paused or without the
// stop controls, and a start records where the cursor was, for the mouse guard.
#include <expected>
#include <string_view>

#include "execute/desktop.h"
#include "execute/stop/stop_flags.h"

namespace pm {

inline constexpr std::string_view COMMAND_ALREADY_RUNNING = "A command is already running";
inline constexpr std::string_view PAUSED_RESUME_FROM_TRAY = "Paused. Resume from the tray";
inline constexpr std::string_view STOP_CONTROLS_UNAVAILABLE =
    "Stop controls unavailable. Restart Pellmoran";
inline constexpr std::string_view DESKTOP_UNAVAILABLE = "Desktop unavailable";

// Starts a command: the cursor position, then stop_requested cleared, then command_running set;
// or the first refusal, with nothing written. Only the UI thread starts commands, so the checks
// and the writes do not race with another start.
[[nodiscard]] std::expected<void, std::string_view> begin_command(StopFlags& flags,
                                                                  const Desktop& desktop);

}  // namespace pm
