#pragma once
// The rules worker's request loop: one request read, served and answered at a time, until the
// desktop closes the worker's input or sends something that is not a request.
#include <cstdint>
#include <functional>
#include <optional>

#include "policy/observation.h"
#include "worker/automation.h"
#include "worker/protocol.h"
#include "worker/stream.h"

namespace pm {

// Observes the request's window; none is answered with Failed.
using ObserveFunction = std::function<std::optional<Observation>(const ObserveRequest&)>;

// Why the loop ended. Nothing is written in answer to any of these.
enum class WorkerEnd : std::uint8_t {
  EndOfInput,       // the desktop closed the connection (or stopped inside a frame)
  ReadFailed,       // the input could not be read
  BadRequest,       // a bad length, or a body that is not a Frame with a Request
  ReplyNotWritten,  // the reply could not be written or flushed
};

// Serves requests from `in` with replies on `out`. The held rulebook lives as long as the loop.
[[nodiscard]] WorkerEnd run_worker(InputStream& in, OutputStream& out,
                                   const ObserveFunction& observe);

// The observation function of a worker: observe_target over `automation`, which is created on
// the first Observe that manages it and kept for the rest of the process.
[[nodiscard]] ObserveFunction observe_through(Automation& automation);

}  // namespace pm
