#pragma once
// Scripted workers for the worker client's tests, all in memory and on a fake clock: each child
// parses the request frames written to it and answers them by a script, at once, after a delay
// of fake time, never, or by exiting; the spawner keeps every child so that a test can look at
// what it was sent and whether it was killed and waited for.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/fake_clock.h"
#include "worker/frame.h"
#include "worker/spawner.h"

namespace pm::test {

// What a scripted worker does with one request.
struct Response {
  enum class Kind { Answer, Silent, Exit } kind = Kind::Answer;
  ReplyFrame reply;
  // An answer written this long after the request arrived.
  Clock::Duration delay = Clock::Duration::zero();
};

inline Response answer(std::uint64_t serial, Reply reply, Clock::Duration delay = {}) {
  return Response{Response::Kind::Answer, ReplyFrame{serial, std::move(reply)}, delay};
}
inline Response silent() { return Response{Response::Kind::Silent, {}, {}}; }
inline Response exit_now() { return Response{Response::Kind::Exit, {}, {}}; }

using Script = std::function<Response(const RequestFrame&)>;

// The order of events across all children of one spawner: each request written and each time
// a pipe thread has read a child's output empty gets the next number.
struct ExchangeOrder {
  std::mutex mutex;
  std::uint64_t latest = 0;

  std::uint64_t stamp() {
    std::lock_guard lock(mutex);
    return ++latest;
  }
  std::uint64_t last() {
    std::lock_guard lock(mutex);
    return latest;
  }
};

// One scripted child: its standard input parses request frames and answers them by the script
// into its standard output, all in memory.
struct ChildState {
  std::mutex mutex;
  std::condition_variable changed;
  std::string input;   // bytes of a request frame still incomplete
  std::string output;  // reply bytes not read yet
  bool reader_waiting = false;
  bool writing = false;  // the pipe thread is inside a write
  // When its last request was written and its output last read empty (0: never), in the
  // spawner's exchange order.
  std::uint64_t requested_at = 0;
  std::uint64_t drained_at = 0;
  bool ended = false;
  bool killed = false;
  bool waited = false;
  int streams = 0;  // stream ends the pipe thread still holds
  std::vector<RequestFrame> requests;

  void end() {
    std::lock_guard lock(mutex);
    ended = true;
    changed.notify_all();
  }
  void put(const ReplyFrame& frame) {
    MemoryOutput bytes;
    ASSERT_TRUE(write_frame(bytes, frame));
    std::lock_guard lock(mutex);
    if (ended) return;
    output += bytes.bytes();
    changed.notify_all();
  }
  // The latest event of this child, if it is one.
  bool holds(std::uint64_t event) {
    std::lock_guard lock(mutex);
    return !ended && event != 0 && (requested_at == event || drained_at == event);
  }

  // Nothing for the pipe thread to do until fake time moves. Between two requests the pipe
  // thread waits on the client's channel, which this side cannot see, so the order of events
  // decides: one request is in flight at a time across the clients of a test, and a sleeping
  // thread awaits no reply. A worker that took the latest event as a reply may still be handing
  // it on; when the latest event is no live worker's, the request in flight is still on its way
  // to one of them; a worker that never had a request is about to get its first.
  bool idle(std::uint64_t latest, bool latest_is_live) {
    std::lock_guard lock(mutex);
    if (ended) return streams == 0;
    if (!output.empty() || writing) return false;
    if (FakeClock::sleeping() || reader_waiting) return true;
    if (requested_at == 0 || !latest_is_live) return false;
    return drained_at != latest;
  }
};

class ScriptedOutput final : public InputStream {
 public:
  ScriptedOutput(std::shared_ptr<ChildState> s, std::shared_ptr<ExchangeOrder> order)
      : s_(std::move(s)), order_(std::move(order)) {
    std::lock_guard lock(s_->mutex);
    ++s_->streams;
  }
  ~ScriptedOutput() override {
    std::lock_guard lock(s_->mutex);
    --s_->streams;
  }
  StreamResult<std::size_t> read_some(std::span<char> buffer) override {
    std::unique_lock lock(s_->mutex);
    s_->reader_waiting = true;
    s_->changed.wait(lock, [&] { return !s_->output.empty() || s_->ended; });
    s_->reader_waiting = false;
    if (s_->output.empty()) return 0;
    const std::size_t n = std::min(buffer.size(), s_->output.size());
    std::copy_n(s_->output.data(), n, buffer.data());
    s_->output.erase(0, n);
    if (s_->output.empty()) s_->drained_at = order_->stamp();
    return n;
  }

 private:
  std::shared_ptr<ChildState> s_;
  std::shared_ptr<ExchangeOrder> order_;
};

class ScriptedInput final : public OutputStream {
 public:
  // The script is the spawner's, read as each request arrives, so a test can change it between
  // requests to a live worker.
  ScriptedInput(std::shared_ptr<ChildState> s, std::shared_ptr<ExchangeOrder> order,
                const Script& script, FakeClock& clock, int& exit_code)
      : s_(std::move(s)),
        order_(std::move(order)),
        script_(script),
        clock_(clock),
        exit_code_(exit_code) {
    std::lock_guard lock(s_->mutex);
    ++s_->streams;
  }
  ~ScriptedInput() override {
    std::lock_guard lock(s_->mutex);
    --s_->streams;
  }
  StreamResult<std::size_t> write_some(std::span<const char> bytes) override {
    {
      std::lock_guard lock(s_->mutex);
      s_->writing = true;
    }
    auto written = write_frames(bytes);
    std::lock_guard lock(s_->mutex);
    s_->writing = false;
    return written;
  }
  StreamResult<void> flush() override { return {}; }

 private:
  StreamResult<std::size_t> write_frames(std::span<const char> bytes) {
    std::optional<RequestFrame> frame;
    {
      std::lock_guard lock(s_->mutex);
      if (s_->ended) return std::unexpected(StreamError{StreamErrorKind::Io, "broken pipe"});
      s_->input.append(bytes.data(), bytes.size());
      if (s_->input.size() < 4) return bytes.size();
      std::uint32_t length = 0;
      for (int i = 0; i < 4; ++i)
        length |= std::uint32_t{static_cast<unsigned char>(s_->input[i])} << (8 * i);
      if (s_->input.size() < 4 + length) return bytes.size();
      MemoryInput whole(s_->input.substr(0, 4 + length));
      s_->input.erase(0, 4 + length);
      auto read = read_frame<Request>(whole);
      EXPECT_TRUE(read) << "the client wrote a frame that does not read back";
      if (!read) return bytes.size();
      frame = *read;
      s_->requests.push_back(*frame);
      s_->requested_at = order_->stamp();
    }
    Response r = script_(*frame);
    switch (r.kind) {
      case Response::Kind::Silent:
        break;
      case Response::Kind::Exit:
        exit_code_ = 7;
        s_->end();
        break;
      case Response::Kind::Answer:
        if (r.delay == Clock::Duration::zero()) {
          s_->put(r.reply);
        } else {
          clock_.at(clock_.now() + r.delay, [s = s_, reply = r.reply] { s->put(reply); });
        }
        break;
    }
    return bytes.size();
  }

  std::shared_ptr<ChildState> s_;
  std::shared_ptr<ExchangeOrder> order_;
  const Script& script_;
  FakeClock& clock_;
  int& exit_code_;
};

class ScriptedProcess final : public ChildProcess {
 public:
  explicit ScriptedProcess(std::shared_ptr<ChildState> s) : s_(std::move(s)) {}
  void kill() noexcept override {
    {
      std::lock_guard lock(s_->mutex);
      if (!s_->ended) {
        s_->killed = true;
        exit_code = 1;
      }
    }
    s_->end();
  }
  std::optional<std::uint32_t> wait() noexcept override {
    std::unique_lock lock(s_->mutex);
    s_->changed.wait(lock, [&] { return s_->ended; });
    s_->waited = true;
    return static_cast<std::uint32_t>(exit_code);
  }
  int exit_code = 0;

 private:
  std::shared_ptr<ChildState> s_;
};

class ScriptedSpawner final : public Spawner {
 public:
  explicit ScriptedSpawner(FakeClock& clock) : clock_(clock) {
    clock_.set_idle_probe([this] {
      const std::uint64_t latest = order_->last();
      std::lock_guard lock(mutex_);
      const bool latest_is_live =
          std::ranges::any_of(children_, [&](const auto& c) { return c->holds(latest); });
      for (auto& c : children_)
        if (!c->idle(latest, latest_is_live)) return false;
      // An event meanwhile makes this look at stale numbers: look again.
      return order_->last() == latest;
    });
  }
  ~ScriptedSpawner() override { clock_.set_idle_probe(nullptr); }

  std::expected<SpawnedChild, std::string> spawn() override {
    if (failures > 0) {
      --failures;
      return std::unexpected(std::string("cannot start the worker"));
    }
    auto state = std::make_shared<ChildState>();
    auto process = std::make_unique<ScriptedProcess>(state);
    SpawnedChild child;
    child.input =
        std::make_unique<ScriptedInput>(state, order_, script, clock_, process->exit_code);
    child.output = std::make_unique<ScriptedOutput>(state, order_);
    child.process = std::move(process);
    std::lock_guard lock(mutex_);
    children_.push_back(state);
    return child;
  }

  [[nodiscard]] std::size_t spawned() {
    std::lock_guard lock(mutex_);
    return children_.size();
  }
  [[nodiscard]] std::shared_ptr<ChildState> child(std::size_t i) {
    std::lock_guard lock(mutex_);
    return children_.at(i);
  }
  [[nodiscard]] std::size_t requests_seen(std::size_t i) {
    auto c = child(i);
    std::lock_guard lock(c->mutex);
    return c->requests.size();
  }
  [[nodiscard]] RequestFrame request(std::size_t child_index, std::size_t i) {
    auto c = child(child_index);
    std::lock_guard lock(c->mutex);
    return c->requests.at(i);
  }

  // Answers every request: Load with Loaded of the text's length, Route with the version as the
  // rule index, Observe with a View whose tab count is the pid.
  static Response echo(const RequestFrame& f) {
    return answer(f.serial, std::visit(
                                [](const auto& r) -> Reply {
                                  using T = std::decay_t<decltype(r)>;
                                  if constexpr (std::is_same_v<T, LoadRequest>) {
                                    return LoadedReply{r.text.size()};
                                  } else if constexpr (std::is_same_v<T, RouteRequest>) {
                                    return RouteReply{RouteVerdict::Unique, r.version};
                                  } else {
                                    Observation o;
                                    o.tabs = r.pid;
                                    return ViewReply{o};
                                  }
                                },
                                f.body));
  }
  Script script = echo;
  int failures = 0;

 private:
  FakeClock& clock_;
  std::shared_ptr<ExchangeOrder> order_ = std::make_shared<ExchangeOrder>();
  std::mutex mutex_;
  std::vector<std::shared_ptr<ChildState>> children_;
};

}  // namespace pm::test
