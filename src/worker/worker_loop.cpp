/*
 * Answers framed requests one after another until reading or writing fails. For each request,
 * run_worker picks a serve overload by the type of the body and writes its reply under the
 * request's serial. The overloads share one WorkerState: a Load fills it and a Route reads it, so
 * a Route before the first successful Load gets Failed. A failed request does not end the loop.
 */
#include "worker/worker_loop.h"

#include <optional>
#include <utility>
#include <variant>

#include "rules/router.h"
#include "rules/rulebook.h"
#include "worker/frame.h"
#include "worker/observe.h"

namespace pm {

namespace {

// What the worker holds between requests.
struct WorkerState {
  std::optional<Rulebook> rulebook;  // with it, its fingerprint
};

[[nodiscard]] Reply serve(WorkerState& state, const LoadRequest& load, const ObserveFunction&) {
  auto compiled = compile_rulebook(load.text);
  // The compile message has no reader here; the rulebook in force stays.
  if (!compiled) return FailedReply{};
  // Copied out first, because the next line moves the rulebook that holds it.
  const std::uint64_t fingerprint = compiled->fingerprint;
  state.rulebook = std::move(*compiled);
  return LoadedReply{fingerprint};
}

[[nodiscard]] Reply serve(WorkerState& state, const RouteRequest& route, const ObserveFunction&) {
  // A route names the fingerprint it expects, so it is not decided by a different rulebook.
  if (!state.rulebook || state.rulebook->fingerprint != route.version) return FailedReply{};
  return RouteReply{route_command(*state.rulebook, route.app, route.text)};
}

[[nodiscard]] Reply serve(WorkerState&, const ObserveRequest& request,
                          const ObserveFunction& observe) {
  // Calling an empty std::function would throw, so one without a target counts as no observation.
  auto observation = observe ? observe(request) : std::nullopt;
  if (!observation) return FailedReply{};
  return ViewReply{*observation};
}

}  // namespace

WorkerEnd run_worker(InputStream& in, OutputStream& out, const ObserveFunction& observe) {
  WorkerState state;
  for (;;) {
    auto request = read_frame<Request>(in);
    if (!request) {
      switch (request.error().kind) {
        case StreamErrorKind::EndOfStream:
          return WorkerEnd::EndOfInput;
        case StreamErrorKind::InvalidData:
          return WorkerEnd::BadRequest;
        default:
          return WorkerEnd::ReadFailed;
      }
    }
    Reply reply =
        std::visit([&](const auto& body) { return serve(state, body, observe); }, request->body);
    if (!write_frame(out, ReplyFrame{request->serial, std::move(reply)}))
      return WorkerEnd::ReplyNotWritten;
  }
}

ObserveFunction observe_through(Automation& automation) {
  // Captured by reference: the automation must outlive the returned function.
  return [&automation](const ObserveRequest& request) -> std::optional<Observation> {
    auto observation = observe_target(automation, request.window, request.pid, request.action);
    if (!observation) return std::nullopt;
    return *observation;
  };
}

}  // namespace pm
