#include "shell/loop/display_event.h"

namespace pm {

namespace {

void pause_and_stop(StopFlags& flags) noexcept {
  flags.paused.set();
  flags.stop_requested.set();
}

}  // namespace

DisplayEventAction on_display_event(StopFlags& flags, std::uint32_t message,
                                    std::uint64_t event) noexcept {
  if (message == DISPLAY_CHANGE_MESSAGE) {
    if (flags.command_running.is_set()) pause_and_stop(flags);
    return DisplayEventAction::ClosePalette;
  }
  if (message == SESSION_CHANGE_MESSAGE &&
      (event == SESSION_CONSOLE_DISCONNECT || event == SESSION_REMOTE_CONNECT ||
       event == SESSION_LOCK)) {
    pause_and_stop(flags);
    return DisplayEventAction::ClosePaletteAndHideStatus;
  }
  return DisplayEventAction::PlacePaletteAgainIfVisible;
}

}  // namespace pm
