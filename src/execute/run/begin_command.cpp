#include "execute/run/begin_command.h"

namespace pm {

std::expected<void, std::string_view> begin_command(StopFlags& flags, const Desktop& desktop) {
  if (flags.command_running.is_set()) return std::unexpected(COMMAND_ALREADY_RUNNING);
  if (flags.paused.is_set()) return std::unexpected(PAUSED_RESUME_FROM_TRAY);
  if (!flags.stop_controls_active.is_set()) return std::unexpected(STOP_CONTROLS_UNAVAILABLE);
  const std::optional<Point> cursor = desktop.cursor_position();
  if (!cursor) return std::unexpected(DESKTOP_UNAVAILABLE);
  // The mouse guard compares against the start position as soon as it sees a command running.
  flags.start_cursor_x.exchange(cursor->x);
  flags.start_cursor_y.exchange(cursor->y);
  flags.stop_requested.clear();
  flags.command_running.set();
  return {};
}

}  // namespace pm
