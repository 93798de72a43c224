#pragma once
// The work the UI hands to the executor thread, one message per job. A job owns its payload;
// the rulebook and a target's exclusions are shared, immutable values whose references the
// executor releases when the job is done.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "audit/record.h"
#include "base/clock.h"
#include "execute/loaded_rulebook.h"
#include "execute/target/target_window.h"

namespace pm {

// A monitor handle's value.
using MonitorHandle = std::uint64_t;

// Load the rulebook now in force into the router's worker and prune the journal by its
// retention.
struct ReloadJob {
  SharedRulebook rulebook;
};

// Perform the steps of one rule against the target. Sent only after the sender has set
// command_running; the run clears it when it ends.
struct RunJob {
  TargetWindow target;
  // What was typed, when the rule was chosen by typed text; none for a palette row or a rule
  // shortcut, which need no confirmation by the router's worker.
  std::optional<std::string> text;
  // When the UI dispatched the command, on the same monotonic clock as the executor's.
  Clock::TimePoint dispatched_at;
  SharedRulebook rulebook;
  std::size_t rule_index = 0;
  TriggerKind trigger = TriggerKind::Palette;
};

// Prune the journal by this retention; 0 deletes it.
struct CleanHistoryJob {
  std::uint16_t retention_days = 0;
};

// The capture diagnostics of one monitor and of the target window; both sent only after the
// sender has set command_running.
struct CaptureDisplayJob {
  MonitorHandle monitor = 0;
  std::uint32_t fps = 0;
};
struct CaptureWindowJob {
  TargetWindow target;
  std::uint32_t fps = 0;
};

// End the executor thread; jobs queued behind it are dropped unhandled.
struct ShutdownJob {};

using Job = std::variant<ReloadJob, RunJob, CleanHistoryJob, CaptureDisplayJob, CaptureWindowJob,
                         ShutdownJob>;

}  // namespace pm
