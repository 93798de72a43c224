#pragma once
// The flags through which the UI, the stop-control hooks, the executor, the chord sender and the
// worker client agree on whether a command runs, must stop, or may run at all. Each value is a
// single atomic: written by exchange, read by one load, never two of them changed together.
#include <atomic>
#include <cstdint>

#include "base/stop_flag.h"
#include "worker/stop_signals.h"

namespace pm {

struct StopFlags {
  // A rule run or a capture test owns the executor.
  StopFlag command_running;
  // Nothing starts, and a running command stops at its next check.
  StopFlag paused;
  // The running command stops at its next check.
  StopFlag stop_requested;
  // Both hooks are installed and their thread pumps messages; without it nothing runs.
  StopFlag stop_controls_active;
  // Esc is physically held down, so that auto-repeat does not count as new presses.
  StopFlag esc_down;
  // Tick count of the Esc press that last stopped a running command; 0 for none.
  std::atomic<std::uint64_t> last_esc_tick{0};
  // Cursor position when the running command started.
  std::atomic<std::int32_t> start_cursor_x{0};
  std::atomic<std::int32_t> start_cursor_y{0};

  // A stop or a pause is in force, or the stop controls are gone: running work must end.
  [[nodiscard]] bool halts_commands() const noexcept {
    return stop_requested.is_set() || paused.is_set() || !stop_controls_active.is_set();
  }

  // The three flags that the worker client watches.
  [[nodiscard]] StopSignals signals() const noexcept {
    return StopSignals{&stop_requested, &paused, &stop_controls_active};
  }
};

// The one instance that the hooks, the UI and the executor share.
[[nodiscard]] StopFlags& process_stop_flags() noexcept;

}  // namespace pm
