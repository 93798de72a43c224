/*
 * Both functions start with ensure_loaded on the given text and fingerprint, and reduce a failure
 * to a status text from worker_failure_text. confirm_typed_rule goes on to route the typed text
 * under that same fingerprint and accepts a single verdict.
 */
#include "execute/run/router_requests.h"

#include <string>
#include <variant>

namespace pm {

std::expected<void, std::string_view> load_into_router(WorkerClient& router,
                                                       RulebookText rulebook) {
  if (!router.ensure_loaded(rulebook.text, rulebook.fingerprint)) {
    return std::unexpected(worker_failure_text(WorkerUse::Reload));
  }
  return {};
}

std::expected<void, std::string_view> confirm_typed_rule(WorkerClient& router,
                                                         RulebookText rulebook, AppKind app,
                                                         std::string_view typed,
                                                         std::size_t rule_index) {
  const auto not_confirmed = std::unexpected(worker_failure_text(WorkerUse::ConfirmRule));
  if (!router.ensure_loaded(rulebook.text, rulebook.fingerprint)) return not_confirmed;
  auto reply = router.worker_request(RouteRequest{rulebook.fingerprint, app, std::string(typed)},
                                     ROUTE_CONFIRM_TIMEOUT);
  if (!reply) return not_confirmed;
  const auto* route = std::get_if<RouteReply>(&*reply);
  // get_if gives null when the reply holds another type, so that is tested before the outcome is
  // read. With rule_index 3, only unique(3) passes, and unique(4) is turned down like any other
  // verdict.
  if (route == nullptr || route->outcome != RouteOutcome::unique(rule_index)) return not_confirmed;
  return {};
}

}  // namespace pm
