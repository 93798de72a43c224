#include "shell/status/status_drain.h"

namespace pm {

void drain_statuses(ChannelReceiver<StatusMessage>& statuses, Clock& clock, ShellPort& shell) {
  for (;;) {
    auto message = statuses.receive_for(Clock::Duration::zero(), clock);
    if (!message) return;
    shell.show_status(message->text, message->urgent);
  }
}

bool tray_out_of_date(const UiState& ui, const StopFlags& flags) noexcept {
  return flags.paused.is_set() != ui.tray_paused;
}

}  // namespace pm
