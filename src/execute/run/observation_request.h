#pragma once
// The executor's one way to observe a target before a chord action: an Observe request through
// the observer client, with the step outcome and status text that a missing observation gives.
#include <chrono>
#include <cstdint>
#include <expected>
#include <string_view>

#include "audit/record.h"
#include "base/clock.h"
#include "execute/run/step_failure.h"
#include "execute/run/worker_texts.h"
#include "execute/stop/stop_flags.h"
#include "policy/action.h"
#include "policy/observation.h"
#include "worker/client.h"

namespace pm {

// Deadline of request_observation.
inline constexpr Clock::Duration OBSERVE_TIMEOUT = std::chrono::milliseconds{1200};

// Why an observation was not had, with the step outcome it gives.
using ObservationRefusal = StepFailure;

// An observation of top-level window `window` of process `pid` for `action`, through the
// observer client: cancelled with STOPPED_BY_USER when the stop controls halt commands before
// or after the request (an observation that arrives then is dropped), blocked with
// ACCESSIBILITY_UNAVAILABLE when no View reply came, however the exchange failed.
[[nodiscard]] std::expected<Observation, ObservationRefusal> request_observation(
    WorkerClient& observer, const StopFlags& flags, std::uint64_t window, std::uint32_t pid,
    Action action);

}  // namespace pm
