#pragma once
// What the executor asks of the router's worker: the rulebook load of a Reload job, and the
// confirmation of a typed command before a Run job's first step. Each gives the status text of
// its failure, or nothing.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string_view>

#include "base/clock.h"
#include "execute/run/worker_texts.h"
#include "policy/action.h"
#include "worker/client.h"

namespace pm {

// Deadline of the Route reply that confirms typed text.
inline constexpr Clock::Duration ROUTE_CONFIRM_TIMEOUT = std::chrono::milliseconds{500};

// The rulebook in force, as the executor holds it: its text (without a leading U+FEFF) and the
// fingerprint of that text.
struct RulebookText {
  std::string_view text;
  std::uint64_t fingerprint = 0;
};

// The router's worker holds `rulebook`, or RULES_WORKER_UNAVAILABLE. Loads even while commands
// are paused or a stop is requested.
[[nodiscard]] std::expected<void, std::string_view> load_into_router(WorkerClient& router,
                                                                     RulebookText rulebook);

// The router's worker, holding `rulebook`, routes `typed` for `app` to exactly the rule at
// `rule_index`; otherwise RULE_NOT_CONFIRMED, whether the load failed, no reply came (a stop
// in force refuses the Route before it is sent), or the reply was another verdict or index.
[[nodiscard]] std::expected<void, std::string_view> confirm_typed_rule(WorkerClient& router,
                                                                       RulebookText rulebook,
                                                                       AppKind app,
                                                                       std::string_view typed,
                                                                       std::size_t rule_index);

}  // namespace pm
