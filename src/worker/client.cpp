#include "worker/client.h"

#include <limits>
#include <system_error>
#include <utility>
#include <variant>

#include "worker/frame.h"

namespace pm {

namespace {

// now + timeout, kept within the clock's range; a negative timeout is an expired one.
Clock::TimePoint deadline_after(Clock::TimePoint now, Clock::Duration timeout) noexcept {
  if (timeout <= Clock::Duration::zero()) return now;
  if (now > Clock::TimePoint::max() - timeout) return Clock::TimePoint::max();
  return now + timeout;
}

}  // namespace

WorkerConnection& WorkerConnection::operator=(WorkerConnection&& other) noexcept {
  if (this != &other) {
    close();
    child_ = std::move(other.child_);
    requests_ = std::move(other.requests_);
    replies_ = std::move(other.replies_);
    pipe_thread_ = std::move(other.pipe_thread_);
  }
  return *this;
}

void WorkerConnection::close() noexcept {
  if (child_) {
    child_->kill();
    static_cast<void>(child_->wait());
    child_.reset();
  }
  requests_.reset();
  replies_.reset();
  // The process is gone and held the only other ends of its pipes, so a pipe thread that is
  // writing or reading sees the pipe broken, and one that waits for a request sees the channel
  // closed: the join is short, and no thread outlives the connection with a handle of it.
  if (pipe_thread_.joinable()) pipe_thread_.join();
}

std::expected<WorkerConnection, std::string> start_worker(Spawner& spawner) {
  auto spawned = spawner.spawn();
  if (!spawned) return std::unexpected(std::move(spawned.error()));
  auto [requests_sender, requests_receiver] = make_channel<RequestFrame>();
  auto [replies_sender, replies_receiver] = make_channel<ReplyFrame>();
  WorkerConnection connection;
  connection.child_ = std::move(spawned->process);
  connection.requests_ = std::move(requests_sender);
  connection.replies_ = std::move(replies_receiver);
  try {
    connection.pipe_thread_ =
        std::thread(worker_pipe_thread, std::move(requests_receiver), std::move(replies_sender),
                    std::move(spawned->input), std::move(spawned->output));
  } catch (const std::system_error&) {
    // Dropping the connection kills and waits for the child that no thread would serve.
    return std::unexpected(std::string("the worker's pipe thread could not be started"));
  }
  return connection;
}

void close_worker_connection(WorkerConnection connection) noexcept { connection.close(); }

void worker_pipe_thread(ChannelReceiver<RequestFrame> requests, ChannelSender<ReplyFrame> replies,
                        std::unique_ptr<OutputStream> child_input,
                        std::unique_ptr<InputStream> child_output) noexcept {
  try {
    for (;;) {
      auto request = requests.receive();
      if (!request) break;
      if (!write_frame(*child_input, *request)) break;
      auto reply = read_frame<Reply>(*child_output);
      if (!reply) break;
      if (!replies.send(std::move(*reply))) break;
    }
  } catch (...) {
    // Out of memory: the conversation ends like after any other failure.
  }
  // The reply channel closes first: whoever sees the child's pipes released can rely on the
  // client having been told that the conversation is over.
  requests.reset();
  replies.reset();
  child_input.reset();
  child_output.reset();
}

std::expected<void, WorkerFailure> WorkerClient::connect() {
  if (connection_) return {};
  auto started = start_worker(*spawner_);
  if (!started) {
    return std::unexpected(
        WorkerFailure{WorkerFailureKind::CouldNotStart, std::move(started.error())});
  }
  connection_.emplace(std::move(*started));
  return {};
}

void WorkerClient::teardown() noexcept {
  if (connection_) {
    connection_->close();
    connection_.reset();
  }
  loaded_.reset();
}

std::unexpected<WorkerFailure> WorkerClient::torn_down(WorkerFailureKind kind) noexcept {
  teardown();
  return std::unexpected(WorkerFailure{kind, {}});
}

std::expected<Reply, WorkerFailure> WorkerClient::exchange(Request request, Clock::Duration timeout,
                                                           Watch watch) {
  const bool watching = watch == Watch::StopControls;
  if (watching && stop_.halts_commands()) {
    return std::unexpected(WorkerFailure{WorkerFailureKind::Halted, {}});
  }
  const Clock::TimePoint deadline = deadline_after(clock_->now(), timeout);
  // Without a connection nothing is known to be loaded either, so a failed start changes
  // nothing of the client.
  if (auto connected = connect(); !connected) return std::unexpected(std::move(connected.error()));
  ++serial_;
  if (!connection_->send(RequestFrame{serial_, std::move(request)})) {
    return torn_down(WorkerFailureKind::Closed);
  }
  if (watching && stop_.stop_requested->is_set()) return torn_down(WorkerFailureKind::Stopped);
  for (;;) {
    if (watching && (stop_.paused->is_set() || !stop_.stop_controls_active->is_set())) {
      return torn_down(WorkerFailureKind::Stopped);
    }
    if (clock_->now() >= deadline) return torn_down(WorkerFailureKind::Deadline);
    auto received = connection_->receive_for(REPLY_POLL_INTERVAL, *clock_);
    if (received) {
      if (received->serial != serial_) return torn_down(WorkerFailureKind::WrongSerial);
      return std::move(received->body);
    }
    if (received.error() == ReceiveError::Closed) return torn_down(WorkerFailureKind::Closed);
    if (watching && stop_.stop_requested->is_set()) return torn_down(WorkerFailureKind::Stopped);
  }
}

std::expected<Reply, WorkerFailure> WorkerClient::worker_request(Request request,
                                                                 Clock::Duration timeout) {
  return exchange(std::move(request), timeout, Watch::StopControls);
}

std::expected<void, WorkerFailure> WorkerClient::ensure_loaded(std::string_view text,
                                                               std::uint64_t fingerprint) {
  if (loaded_ == fingerprint) return {};
  auto reply = exchange(LoadRequest{std::string(text)}, LOAD_TIMEOUT, Watch::Nothing);
  if (!reply) return std::unexpected(std::move(reply.error()));
  const auto* loaded = std::get_if<LoadedReply>(&*reply);
  if (loaded == nullptr || loaded->fingerprint != fingerprint) {
    loaded_.reset();
    return std::unexpected(WorkerFailure{WorkerFailureKind::NotLoaded, {}});
  }
  loaded_ = fingerprint;
  return {};
}

}  // namespace pm
