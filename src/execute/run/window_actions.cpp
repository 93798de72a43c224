#include "execute/run/window_actions.h"

#include <cstdlib>
#include <utility>

namespace pm {

namespace {

std::unexpected<StepFailure> blocked(std::string_view text) {
  return std::unexpected(StepFailure{Outcome::blocked, text});
}

// The stop test of a run, then the foreground test, right before a call is made.
std::optional<StepFailure> last_moment_failure(const Desktop& desktop, const StopFlags& flags,
                                               const TargetWindow& target) noexcept {
  if (flags.halts_commands()) return StepFailure{Outcome::cancelled, STOPPED_BY_USER};
  if (desktop.foreground_window() != target.hwnd) {
    return StepFailure{Outcome::blocked, FOCUS_CHANGED};
  }
  return std::nullopt;
}

std::expected<std::optional<Rect>, StepFailure> snap(const Desktop& desktop, const StopFlags& flags,
                                                     const TargetWindow& target,
                                                     std::uint32_t style, bool left) {
  if ((style & WS_THICKFRAME_BIT) == 0 || desktop.is_zoomed(target.hwnd)) {
    return blocked(RESTORE_RESIZABLE_FIRST);
  }
  const std::optional<Rect> work = desktop.work_area(target.hwnd);
  if (!work) return blocked(MONITOR_UNAVAILABLE);
  const SnapPlacement place = snap_placement(*work, left);
  if (auto failure = last_moment_failure(desktop, flags, target)) return std::unexpected(*failure);
  if (!desktop.set_position_async(target.hwnd, place.at, place.width, place.height, SNAP_FLAGS)) {
    return std::unexpected(StepFailure{Outcome::failed, WINDOWS_REFUSED});
  }
  return place.expected;
}

std::expected<std::optional<Rect>, StepFailure> show(const Desktop& desktop, const StopFlags& flags,
                                                     const TargetWindow& target,
                                                     ShowCommand command,
                                                     std::optional<Rect> expected) {
  if (auto failure = last_moment_failure(desktop, flags, target)) return std::unexpected(*failure);
  if (!desktop.show_async(target.hwnd, command)) {
    return std::unexpected(StepFailure{Outcome::failed, WINDOWS_REFUSED});
  }
  return expected;
}

bool same_window(const PlacementMemory& memory, const TargetWindow& target) noexcept {
  return memory.hwnd == target.hwnd && memory.pid == target.pid &&
         memory.process_created == target.process_created;
}

bool edge_close(std::int32_t actual, std::int32_t expected) noexcept {
  return std::llabs(static_cast<long long>(actual) - expected) <= RECT_TOLERANCE;
}

}  // namespace

SnapPlacement snap_placement(const Rect& work_area, bool left) noexcept {
  const std::int64_t width = static_cast<std::int64_t>(work_area.right) - work_area.left;
  // Floor division, also for a work area whose edges are the wrong way round.
  const std::int64_t half = width >= 0 ? width / 2 : -((-width + 1) / 2);
  const auto mid = static_cast<std::int32_t>(work_area.left + half);
  const std::int32_t x = left ? work_area.left : mid;
  const std::int32_t right = left ? mid : work_area.right;
  return SnapPlacement{
      .at = {x, work_area.top},
      .width = static_cast<std::int32_t>(static_cast<std::int64_t>(right) - x),
      .height =
          static_cast<std::int32_t>(static_cast<std::int64_t>(work_area.bottom) - work_area.top),
      .expected = {x, work_area.top, right, work_area.bottom},
  };
}

bool rect_within_tolerance(const Rect& actual, const Rect& expected) noexcept {
  return edge_close(actual.left, expected.left) && edge_close(actual.top, expected.top) &&
         edge_close(actual.right, expected.right) && edge_close(actual.bottom, expected.bottom);
}

std::expected<std::optional<Rect>, StepFailure> perform_window_action(
    const Desktop& desktop, const StopFlags& flags, const TargetWindow& target, Action action,
    std::optional<PlacementMemory>& placement) {
  const std::uint32_t style = desktop.style(target.hwnd);
  switch (action) {
    case Action::snap_left:
      return snap(desktop, flags, target, style, true);
    case Action::snap_right:
      return snap(desktop, flags, target, style, false);
    case Action::maximize:
      if ((style & WS_MAXIMIZEBOX_BIT) == 0) return blocked(NOT_SUPPORTED);
      if (!desktop.is_zoomed(target.hwnd)) {
        const std::optional<Rect> normal = desktop.normal_position(target.hwnd);
        if (!normal) return blocked(PLACEMENT_UNAVAILABLE);
        placement = PlacementMemory{target.hwnd, target.pid, target.process_created, *normal};
      }
      return show(desktop, flags, target, ShowCommand::show_maximized, std::nullopt);
    case Action::restore: {
      if (!desktop.is_zoomed(target.hwnd)) return blocked(ALREADY_RESTORED);
      const std::optional<Rect> normal = desktop.normal_position(target.hwnd);
      if (!normal) return blocked(PLACEMENT_UNAVAILABLE);
      const std::optional<PlacementMemory> memory = std::exchange(placement, std::nullopt);
      const Rect expected = memory && same_window(*memory, target) ? memory->normal_rect : *normal;
      return show(desktop, flags, target, ShowCommand::restore, expected);
    }
    case Action::minimize:
      if ((style & WS_MINIMIZEBOX_BIT) == 0) return blocked(NOT_SUPPORTED);
      return show(desktop, flags, target, ShowCommand::minimize, std::nullopt);
    default:
      return std::unexpected(StepFailure{Outcome::failed, WINDOWS_REFUSED});
  }
}

bool window_effect_visible(const Desktop& desktop, Action action, WindowHandle hwnd,
                           const std::optional<Rect>& expected) {
  switch (action) {
    case Action::maximize:
      return desktop.is_zoomed(hwnd);
    case Action::restore: {
      if (desktop.is_zoomed(hwnd) || !expected) return false;
      const std::optional<Rect> normal = desktop.normal_position(hwnd);
      return normal && rect_within_tolerance(*normal, *expected);
    }
    case Action::snap_left:
    case Action::snap_right: {
      if (!expected) return false;
      const std::optional<Rect> rect = desktop.window_rect(hwnd);
      return rect && rect_within_tolerance(*rect, *expected);
    }
    default:
      return false;
  }
}

}  // namespace pm
