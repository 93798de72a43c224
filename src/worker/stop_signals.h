#pragma once
// What the worker client reads of the stop controls, and never writes: the executor's flags
// lend it these three.
#include "base/stop_flag.h"

namespace pm {

struct StopSignals {
  const StopFlag* stop_requested;
  const StopFlag* paused;
  const StopFlag* stop_controls_active;

  [[nodiscard]] bool halts_commands() const noexcept {
    return stop_requested->is_set() || paused->is_set() || !stop_controls_active->is_set();
  }
};

}  // namespace pm
