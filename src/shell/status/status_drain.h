#pragma once
// The UI's side of the executor's status messages: one WM_EXECUTOR_STATUS may find several
// messages waiting, or none, since the executor posts once per push and the UI may already
// have taken them.
#include "base/clock.h"
#include "base/thread_channel.h"
#include "execute/status_message.h"
#include "execute/stop/stop_flags.h"
#include "shell/shell_port.h"
#include "shell/ui_state.h"

namespace pm {

// Shows every message waiting, in arrival order, each replacing the one before, without waiting
// for more; the clock is only asked to wait for nothing.
void drain_statuses(ChannelReceiver<StatusMessage>& statuses, Clock& clock, ShellPort& shell);

// The tray tip shows a paused state other than the flag's: the tray icon is to be modified.
[[nodiscard]] bool tray_out_of_date(const UiState& ui, const StopFlags& flags) noexcept;

}  // namespace pm
