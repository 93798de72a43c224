#include "execute/run/observation_request.h"

#include <variant>

namespace pm {

std::expected<Observation, ObservationRefusal> request_observation(WorkerClient& observer,
                                                                   const StopFlags& flags,
                                                                   std::uint64_t window,
                                                                   std::uint32_t pid,
                                                                   Action action) {
  const ObservationRefusal stopped{Outcome::cancelled, STOPPED_BY_USER};
  if (flags.halts_commands()) return std::unexpected(stopped);
  auto reply = observer.worker_request(ObserveRequest{window, pid, action}, OBSERVE_TIMEOUT);
  // The flags decide, not the failure: a stop that ended the wait and was lifted since leaves
  // the observation missing, and a stop that came with the reply drops it.
  if (flags.halts_commands()) return std::unexpected(stopped);
  if (reply) {
    if (auto* view = std::get_if<ViewReply>(&*reply)) return view->observation;
  }
  return std::unexpected(
      ObservationRefusal{Outcome::blocked, worker_failure_text(WorkerUse::Observe)});
}

}  // namespace pm
