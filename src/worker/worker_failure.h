#pragma once
// Why a worker exchange gave no reply to hand on. Every one but Halted and CouldNotStart has
// torn the connection down; none is ever shown to the user as it is: the executor chooses its
// texts from what the exchange was for.
#include <cstdint>
#include <string>
#include <string_view>

namespace pm {

enum class WorkerFailureKind : std::uint8_t {
  // The stop controls halted commands before anything was started or sent.
  Halted,
  // No worker could be started; the message says why.
  CouldNotStart,
  // The pipe thread had ended: the request could not be sent, or its reply never came.
  Closed,
  // A reply carried another request's serial.
  WrongSerial,
  // No reply before the deadline.
  Deadline,
  // A stop, a pause or lost stop controls while the reply was awaited.
  Stopped,
  // The worker answered a Load with something other than Loaded of that fingerprint; it stays.
  NotLoaded,
};

struct WorkerFailure {
  WorkerFailureKind kind = WorkerFailureKind::Closed;
  // The spawner's message for CouldNotStart; empty for every other kind.
  std::string message;
  friend bool operator==(const WorkerFailure&, const WorkerFailure&) = default;
};

// The kind's name, for test output and a debugger.
[[nodiscard]] constexpr std::string_view worker_failure_name(WorkerFailureKind kind) noexcept {
  switch (kind) {
    case WorkerFailureKind::Halted:
      return "halted";
    case WorkerFailureKind::CouldNotStart:
      return "could not start";
    case WorkerFailureKind::Closed:
      return "closed";
    case WorkerFailureKind::WrongSerial:
      return "wrong serial";
    case WorkerFailureKind::Deadline:
      return "deadline";
    case WorkerFailureKind::Stopped:
      return "stopped";
    case WorkerFailureKind::NotLoaded:
      return "not loaded";
  }
  return "unknown";
}

}  // namespace pm
