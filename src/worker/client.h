#pragma once
// The desktop side of the rules workers. A WorkerClient owns at most one worker process, starts
// it on demand, numbers every request, waits for the reply against a deadline while watching
// the stop controls, and throws the process away after any failure, so that the next request
// starts a fresh one. Only one thread (the executor's) uses a client.
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "base/clock.h"
#include "base/thread_channel.h"
#include "policy/action.h"
#include "policy/observation.h"
#include "worker/protocol.h"
#include "worker/spawner.h"
#include "worker/stop_signals.h"
#include "worker/stream.h"
#include "worker/worker_failure.h"

namespace pm {

// Deadline of ensure_loaded for its Loaded reply.
inline constexpr Clock::Duration LOAD_TIMEOUT = std::chrono::seconds{3};
// Each wait for a reply is one receive of this length, repeated until the deadline, so a stop
// is noticed within one interval and a deadline is overrun by at most one.
inline constexpr Clock::Duration REPLY_POLL_INTERVAL = std::chrono::milliseconds{4};

// One running worker: the process, and the two channels to and from the pipe thread that alone
// touches the process's pipes. Dropping it stops the worker (see close()).
class WorkerConnection {
 public:
  WorkerConnection(WorkerConnection&&) noexcept = default;
  WorkerConnection& operator=(WorkerConnection&& other) noexcept;
  WorkerConnection(const WorkerConnection&) = delete;
  WorkerConnection& operator=(const WorkerConnection&) = delete;
  ~WorkerConnection() { close(); }

  // False when the pipe thread has ended.
  [[nodiscard]] bool send(RequestFrame frame) { return requests_.send(std::move(frame)); }
  [[nodiscard]] std::expected<ReplyFrame, ReceiveError> receive_for(Clock::Duration timeout,
                                                                    Clock& clock) {
    return replies_.receive_for(timeout, clock);
  }

  // Kills the worker with exit code 1, waits for it, releases its handle and both channel
  // ends, and waits for the pipe thread, which ends at once because the process is gone.
  void close() noexcept;

 private:
  friend std::expected<WorkerConnection, std::string> start_worker(Spawner& spawner);
  WorkerConnection() = default;

  std::unique_ptr<ChildProcess> child_;
  ChannelSender<RequestFrame> requests_;
  ChannelReceiver<ReplyFrame> replies_;
  std::thread pipe_thread_;
};

// Starts one worker process and its pipe thread.
[[nodiscard]] std::expected<WorkerConnection, std::string> start_worker(Spawner& spawner);

// Stops the worker and releases everything the connection holds.
void close_worker_connection(WorkerConnection connection) noexcept;

// The pipe thread's body: one request frame written, exactly one reply frame read, in turn,
// until the requests channel closes, a frame cannot be written or read, or no one receives the
// replies any more. Then it closes both pipes (a live worker reads the end of its input) and
// the replies channel (a waiting client sees it closed).
void worker_pipe_thread(ChannelReceiver<RequestFrame> requests, ChannelSender<ReplyFrame> replies,
                        std::unique_ptr<OutputStream> child_input,
                        std::unique_ptr<InputStream> child_output) noexcept;

class WorkerClient {
 public:
  WorkerClient(Spawner& spawner, StopSignals stop, Clock& clock) noexcept
      : spawner_(&spawner), stop_(stop), clock_(&clock) {}
  WorkerClient(const WorkerClient&) = delete;
  WorkerClient& operator=(const WorkerClient&) = delete;

  // Sends `request` and returns the reply to it, whatever its variant. Halted when a stop, a
  // pause or lost stop controls are in force (nothing is started or sent); CouldNotStart when no
  // worker can be started; Closed, WrongSerial, Deadline or Stopped (a stop flag while waiting)
  // after a teardown.
  [[nodiscard]] std::expected<Reply, WorkerFailure> worker_request(Request request,
                                                                   Clock::Duration timeout);

  // Makes sure the worker holds the rulebook of `fingerprint`, loading `text` into it when it
  // is not known to. The stop controls are not consulted: a rulebook loads even while paused.
  // NotLoaded when the worker answered anything but Loaded of `fingerprint` (it stays), or any
  // failure of worker_request but Halted and Stopped.
  [[nodiscard]] std::expected<void, WorkerFailure> ensure_loaded(std::string_view text,
                                                                 std::uint64_t fingerprint);

  // Stops the worker, if any, and forgets what it held. The serial keeps counting.
  void teardown() noexcept;

  // Fingerprint of the rulebook the current worker is known to hold.
  [[nodiscard]] std::optional<std::uint64_t> loaded() const noexcept { return loaded_; }
  [[nodiscard]] bool connected() const noexcept { return connection_.has_value(); }
  // Serial of the last request sent; never reset.
  [[nodiscard]] std::uint64_t serial() const noexcept { return serial_; }

 private:
  // Whether an exchange watches the stop controls: a request of a command does, a rulebook load
  // does not.
  enum class Watch : std::uint8_t { StopControls, Nothing };

  // One request and its reply, for both public calls: the gate (when watching), the deadline
  // taken before a worker is started, the send, and the polls until the reply of this serial.
  // Every failure after the send tears the worker down.
  [[nodiscard]] std::expected<Reply, WorkerFailure> exchange(Request request,
                                                             Clock::Duration timeout, Watch watch);
  [[nodiscard]] std::expected<void, WorkerFailure> connect();
  // Tears the worker down and returns `kind` as the failure.
  [[nodiscard]] std::unexpected<WorkerFailure> torn_down(WorkerFailureKind kind) noexcept;

  Spawner* spawner_;
  StopSignals stop_;
  Clock* clock_;
  std::optional<std::uint64_t> loaded_;
  std::optional<WorkerConnection> connection_;
  std::uint64_t serial_ = 0;
};

}  // namespace pm
