#include "execute/stop/stop_hooks.h"

namespace pm {

namespace {

std::int64_t distance(std::int32_t a, std::int32_t b) noexcept {
  const std::int64_t d = static_cast<std::int64_t>(a) - b;
  return d < 0 ? -d : d;
}

}  // namespace

void on_mouse(StopFlags& flags, const MouseEvent& event) noexcept {
  if (event.code != HOOK_ACTION_CODE || event.message != MOUSE_MOVE_MESSAGE ||
      !flags.command_running.is_set() || (event.flags & MOUSE_INJECTED_FLAG) != 0) {
    return;
  }
  const std::int64_t dx = distance(flags.start_cursor_x.load(), event.point.x);
  const std::int64_t dy = distance(flags.start_cursor_y.load(), event.point.y);
  // Both are at most 30 by the time they are squared, so the sum cannot overflow.
  if (dx > MOUSE_STOP_DISTANCE || dy > MOUSE_STOP_DISTANCE ||
      dx * dx + dy * dy > MOUSE_STOP_DISTANCE * MOUSE_STOP_DISTANCE) {
    flags.paused.set();
    flags.stop_requested.set();
  }
}

}  // namespace pm
