#pragma once
// The dispatch of one rule, chosen in the palette or by its global shortcut: every check that
// may refuse it, in order, the claim on the executor, the foreground handed back to the target,
// and the Run job. A refusal is shown as an urgent status message, or dropped silently where
// the palette already explains it; after a refusal nothing else happens.
#include <cstddef>

#include "audit/record.h"
#include "base/clock.h"
#include "execute/desktop.h"
#include "execute/stop/stop_flags.h"
#include "shell/shell_port.h"
#include "shell/ui_state.h"

namespace pm {

struct DispatchPorts {
  ShellPort& shell;
  const Desktop& desktop;
  StopFlags& flags;
};

// `rule` is read for a shortcut only; a palette dispatch takes the selected row or routes the
// typed text. `dispatched_at` is when the loop took the triggering message from its queue.
void dispatch_rule(UiState& ui, const DispatchPorts& ports, TriggerKind trigger, std::size_t rule,
                   Clock::TimePoint dispatched_at);

}  // namespace pm
