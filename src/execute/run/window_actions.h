#pragma once
// The five window actions, performed on the target's top-level window through the asynchronous
// placement calls (never through synthesized input), and the window check that tells whether
// the window shows the action's effect. Whether the window got there is found out afterwards by
// polling `window_effect_visible`; minimize is verified by the run itself.
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "execute/desktop.h"
#include "execute/run/placement_memory.h"
#include "execute/run/step_failure.h"
#include "execute/stop/stop_flags.h"
#include "execute/target/target_window.h"
#include "policy/action.h"

namespace pm {

// SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_ASYNCWINDOWPOS.
inline constexpr std::uint32_t SNAP_FLAGS = 0x4214;
// Each edge may be this many pixels off the expected one.
inline constexpr std::int32_t RECT_TOLERANCE = 2;

inline constexpr std::uint32_t WS_THICKFRAME_BIT = 0x40000;
inline constexpr std::uint32_t WS_MAXIMIZEBOX_BIT = 0x10000;
inline constexpr std::uint32_t WS_MINIMIZEBOX_BIT = 0x20000;

inline constexpr std::string_view RESTORE_RESIZABLE_FIRST = "Restore a resizable window first";
inline constexpr std::string_view MONITOR_UNAVAILABLE = "Monitor unavailable";
inline constexpr std::string_view NOT_SUPPORTED = "Window does not support this command";
inline constexpr std::string_view ALREADY_RESTORED = "Window is already restored";
inline constexpr std::string_view PLACEMENT_UNAVAILABLE = "Window placement unavailable";
inline constexpr std::string_view FOCUS_CHANGED = "Focus changed";
inline constexpr std::string_view WINDOWS_REFUSED = "Windows refused the action";

// Where a snap puts a window on a monitor whose work area is `work_area`.
struct SnapPlacement {
  Point at;
  std::int32_t width = 0;
  std::int32_t height = 0;
  Rect expected;  // the window rectangle it must reach
  friend bool operator==(const SnapPlacement&, const SnapPlacement&) = default;
};

// The left or right half of the work area; the left half gets the smaller share of an odd width.
[[nodiscard]] SnapPlacement snap_placement(const Rect& work_area, bool left) noexcept;

// Every edge of `actual` within RECT_TOLERANCE of the same edge of `expected`.
[[nodiscard]] bool rect_within_tolerance(const Rect& actual, const Rect& expected) noexcept;

// Performs `action` (one of the five window actions) on `target`: the rectangle the window must
// reach for snap_left, snap_right and restore, none for maximize and minimize, or the step's
// failure. `placement` is the executor's memory: a maximize of a window that was not maximized
// sets it, a restore that gets as far as reading the placement takes it. Any other action is
// refused as failed without a call.
[[nodiscard]] std::expected<std::optional<Rect>, StepFailure> perform_window_action(
    const Desktop& desktop, const StopFlags& flags, const TargetWindow& target, Action action,
    std::optional<PlacementMemory>& placement);

// True when `hwnd` shows the effect of snap_left, snap_right, maximize or restore; `expected` is
// what perform_window_action gave.
[[nodiscard]] bool window_effect_visible(const Desktop& desktop, Action action, WindowHandle hwnd,
                                         const std::optional<Rect>& expected);

}  // namespace pm
