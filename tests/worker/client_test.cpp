// The worker client against scripted workers on a fake clock: serials, deadlines, teardown and
// replacement, and the stop controls, each at an exact instant of fake time.
#include "worker/client.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/fake_clock.h"
#include "execute/observation_request.h"
#include "execute/stop_flags.h"
#include "worker/frame.h"

namespace pm {
namespace {

using namespace std::chrono_literals;
using test::FakeClock;

// What a scripted worker does with one request.
struct Response {
  enum class Kind { Answer, Silent, Exit } kind = Kind::Answer;
  ReplyFrame reply;
  // An answer written this long after the request arrived.
  Clock::Duration delay = Clock::Duration::zero();
};

Response answer(std::uint64_t serial, Reply reply, Clock::Duration delay = {}) {
  return Response{Response::Kind::Answer, ReplyFrame{serial, std::move(reply)}, delay};
}
Response silent() { return Response{Response::Kind::Silent, {}, {}}; }
Response exit_now() { return Response{Response::Kind::Exit, {}, {}}; }

using Script = std::function<Response(const RequestFrame&)>;

// One scripted child: its standard input parses request frames and answers them by the script
// into its standard output, all in memory.
struct ChildState {
  std::mutex mutex;
  std::condition_variable changed;
  std::string input;   // bytes of a request frame still incomplete
  std::string output;  // reply bytes not read yet
  bool reader_waiting = false;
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
  // Nothing for the pipe thread to do until fake time moves.
  bool idle() {
    std::lock_guard lock(mutex);
    return ended ? streams == 0 : reader_waiting && output.empty();
  }
};

class ScriptedOutput final : public InputStream {
 public:
  explicit ScriptedOutput(std::shared_ptr<ChildState> s) : s_(std::move(s)) {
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
    return n;
  }

 private:
  std::shared_ptr<ChildState> s_;
};

class ScriptedInput final : public OutputStream {
 public:
  // The script is the spawner's, read as each request arrives, so a test can change it between
  // requests to a live worker.
  ScriptedInput(std::shared_ptr<ChildState> s, const Script& script, FakeClock& clock,
                int& exit_code)
      : s_(std::move(s)), script_(script), clock_(clock), exit_code_(exit_code) {
    std::lock_guard lock(s_->mutex);
    ++s_->streams;
  }
  ~ScriptedInput() override {
    std::lock_guard lock(s_->mutex);
    --s_->streams;
  }
  StreamResult<std::size_t> write_some(std::span<const char> bytes) override {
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
  StreamResult<void> flush() override { return {}; }

 private:
  std::shared_ptr<ChildState> s_;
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
      std::lock_guard lock(mutex_);
      for (auto& c : children_)
        if (!c->idle()) return false;
      return true;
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
    child.input = std::make_unique<ScriptedInput>(state, script, clock_, process->exit_code);
    child.output = std::make_unique<ScriptedOutput>(state);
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
  std::mutex mutex_;
  std::vector<std::shared_ptr<ChildState>> children_;
};

Request route(std::string text = "next tab") { return RouteRequest{9, AppKind::Edge, text}; }

class WorkerClientTest : public ::testing::Test {
 protected:
  WorkerClientTest() { flags.stop_controls_active.set(); }

  FakeClock clock;
  ScriptedSpawner spawner{clock};
  StopFlags flags;
  WorkerClient client{spawner, flags.signals(), clock};
};

TEST_F(WorkerClientTest, AnswersComeBackOnOneWorkerWithRisingSerials) {
  auto first = client.worker_request(route(), 500ms);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, Reply(RouteReply{RouteVerdict::Unique, 9}));
  auto second = client.worker_request(ObserveRequest{77, 4242, Action::next_tab}, 500ms);
  ASSERT_TRUE(second);
  ASSERT_TRUE(std::holds_alternative<ViewReply>(*second));
  EXPECT_EQ(std::get<ViewReply>(*second).observation.tabs, 4242u);

  EXPECT_EQ(client.serial(), 2u);
  EXPECT_TRUE(client.connected());
  ASSERT_EQ(spawner.spawned(), 1u);
  EXPECT_EQ(spawner.request(0, 0), (RequestFrame{1, route()}));
  EXPECT_EQ(spawner.request(0, 1).serial, 2u);
  EXPECT_EQ(clock.elapsed(), Clock::Duration::zero()) << "an answer at hand needs no poll";
}

TEST_F(WorkerClientTest, StopControlsRefuseBeforeAnythingStarts) {
  struct Case {
    const char* name;
    std::function<void(StopFlags&)> set;
  } cases[] = {
      {"paused", [](StopFlags& f) { f.paused.set(); }},
      {"stop requested", [](StopFlags& f) { f.stop_requested.set(); }},
      {"stop controls gone", [](StopFlags& f) { f.stop_controls_active.clear(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StopFlags local;
    local.stop_controls_active.set();
    c.set(local);
    WorkerClient gated(spawner, local.signals(), clock);
    EXPECT_FALSE(gated.worker_request(route(), 500ms));
    EXPECT_EQ(gated.serial(), 0u);
    EXPECT_FALSE(gated.connected());
  }
  EXPECT_EQ(spawner.spawned(), 0u);
}

TEST_F(WorkerClientTest, FailedIsHandedOnAndTheWorkerStays) {
  spawner.script = [](const RequestFrame& f) { return answer(f.serial, FailedReply{}); };
  auto reply = client.worker_request(route(), 500ms);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(std::holds_alternative<FailedReply>(*reply));
  EXPECT_TRUE(client.connected());
  EXPECT_FALSE(spawner.child(0)->killed);
}

TEST_F(WorkerClientTest, AReplyOfAnotherSerialTearsTheWorkerDown) {
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(client.worker_request(route(), 500ms));
  spawner.script = [](const RequestFrame& f) { return answer(f.serial - 1, FailedReply{}); };
  EXPECT_FALSE(client.worker_request(route(), 500ms));
  EXPECT_EQ(client.serial(), 7u);
  EXPECT_FALSE(client.connected());
  EXPECT_TRUE(spawner.child(0)->killed);
  EXPECT_TRUE(spawner.child(0)->waited);

  spawner.script = ScriptedSpawner::echo;
  EXPECT_TRUE(client.worker_request(route(), 500ms));
  ASSERT_EQ(spawner.spawned(), 2u);
  EXPECT_EQ(spawner.request(1, 0).serial, 8u) << "serials keep counting across workers";
}

TEST_F(WorkerClientTest, ASilentWorkerIsKilledAtTheDeadline) {
  spawner.script = [](const RequestFrame&) { return silent(); };
  EXPECT_FALSE(client.worker_request(route(), 500ms));
  EXPECT_GE(clock.elapsed(), 500ms);
  EXPECT_LE(clock.elapsed(), 500ms + REPLY_POLL_INTERVAL);
  EXPECT_FALSE(client.connected());
  EXPECT_TRUE(spawner.child(0)->killed);
}

TEST_F(WorkerClientTest, AReplyWithinTheLastPollCountsAndALaterOneDoesNot) {
  // The deadline is checked before each poll, so the last poll may overrun it by its length.
  spawner.script = [](const RequestFrame& f) { return answer(f.serial, FailedReply{}, 500ms); };
  EXPECT_TRUE(client.worker_request(route(), 500ms));
  spawner.script = [](const RequestFrame& f) {
    return answer(f.serial, FailedReply{}, 500ms + 1ms);
  };
  EXPECT_FALSE(client.worker_request(route(), 500ms)) << "a late reply is never seen";
  EXPECT_FALSE(client.connected());
}

TEST_F(WorkerClientTest, AZeroTimeoutSendsAndTearsDownAtOnce) {
  spawner.script = [](const RequestFrame&) { return silent(); };
  EXPECT_FALSE(client.worker_request(route(), 0s));
  EXPECT_EQ(client.serial(), 1u);
  EXPECT_EQ(clock.elapsed(), Clock::Duration::zero());
  EXPECT_FALSE(client.connected());
  EXPECT_TRUE(spawner.child(0)->killed);
}

TEST_F(WorkerClientTest, AStopFlagEndsTheWaitWithinOnePollInterval) {
  struct Case {
    const char* name;
    std::function<void(StopFlags&)> set;
  } cases[] = {
      {"paused", [](StopFlags& f) { f.paused.set(); }},
      {"stop requested", [](StopFlags& f) { f.stop_requested.set(); }},
      {"stop controls gone", [](StopFlags& f) { f.stop_controls_active.clear(); }},
  };
  spawner.script = [](const RequestFrame&) { return silent(); };
  std::size_t worker = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StopFlags local;
    local.stop_controls_active.set();
    WorkerClient waiting(spawner, local.signals(), clock);
    const auto start = clock.now();
    clock.at(start + 101ms, [&] { c.set(local); });
    EXPECT_FALSE(waiting.worker_request(route(), 1s));
    EXPECT_GE(clock.now() - start, 101ms);
    EXPECT_LE(clock.now() - start, 101ms + REPLY_POLL_INTERVAL);
    EXPECT_FALSE(waiting.connected());
    EXPECT_TRUE(spawner.child(worker++)->killed);
  }
}

TEST_F(WorkerClientTest, AWorkerThatExitsIsReplacedOnTheNextRequest) {
  spawner.script = [](const RequestFrame&) { return exit_now(); };
  EXPECT_FALSE(client.worker_request(route(), 500ms));
  EXPECT_FALSE(client.connected());
  EXPECT_LT(clock.elapsed(), 500ms) << "a closed connection ends the wait, not the deadline";

  spawner.script = ScriptedSpawner::echo;
  EXPECT_TRUE(client.worker_request(route(), 500ms));
  EXPECT_EQ(spawner.spawned(), 2u);
  EXPECT_EQ(client.serial(), 2u);
}

TEST_F(WorkerClientTest, AWorkerThatDiedWhileIdleCostsOneRequest) {
  ASSERT_TRUE(client.worker_request(route(), 500ms));
  spawner.child(0)->end();
  EXPECT_FALSE(client.worker_request(route(), 500ms));
  EXPECT_FALSE(client.connected());
  EXPECT_EQ(spawner.spawned(), 1u) << "no request is retried";
  EXPECT_TRUE(client.worker_request(route(), 500ms));
  EXPECT_EQ(spawner.spawned(), 2u);
}

TEST_F(WorkerClientTest, AWorkerThatCannotStartFailsEachRequestAndIsTriedAgain) {
  spawner.failures = 2;
  EXPECT_FALSE(client.worker_request(route(), 500ms));
  EXPECT_FALSE(client.ensure_loaded("text", 4));
  EXPECT_EQ(client.serial(), 0u);
  EXPECT_FALSE(client.connected());
  EXPECT_TRUE(client.worker_request(route(), 500ms));
  EXPECT_EQ(client.serial(), 1u);
}

TEST_F(WorkerClientTest, EnsureLoadedSendsOnlyWhatTheWorkerLacks) {
  EXPECT_TRUE(client.ensure_loaded("rules", 5));
  EXPECT_EQ(client.loaded(), 5u);
  EXPECT_EQ(spawner.request(0, 0), (RequestFrame{1, LoadRequest{"rules"}}));

  spawner.child(0)->end();
  EXPECT_TRUE(client.ensure_loaded("rules", 5)) << "known to be held: nothing is sent";
  EXPECT_EQ(client.serial(), 1u);
  EXPECT_FALSE(client.worker_request(route(), 500ms)) << "the dead worker shows on use";
  EXPECT_EQ(client.loaded(), std::nullopt);
  EXPECT_TRUE(client.ensure_loaded("rules", 5));
  EXPECT_EQ(spawner.spawned(), 2u);
  EXPECT_EQ(spawner.request(1, 0), (RequestFrame{3, LoadRequest{"rules"}}));
}

TEST_F(WorkerClientTest, EnsureLoadedIgnoresTheStopControls) {
  flags.paused.set();
  flags.stop_requested.set();
  flags.stop_controls_active.clear();
  EXPECT_TRUE(client.ensure_loaded("rules", 5));
  // Nor does a pause while it waits end the wait.
  flags.paused.clear();
  spawner.script = [](const RequestFrame& f) { return answer(f.serial, LoadedReply{3}, 2s); };
  clock.at(clock.now() + 10ms, [&] { flags.paused.set(); });
  EXPECT_TRUE(client.ensure_loaded("new", 3));
  EXPECT_EQ(clock.elapsed(), 2s);
}

TEST_F(WorkerClientTest, EnsureLoadedJudgesTheReplyAndKeepsTheWorker) {
  struct Case {
    const char* name;
    Reply reply;
  } cases[] = {
      {"Failed", FailedReply{}},
      {"another fingerprint", LoadedReply{6}},
      {"another kind", RouteReply{RouteVerdict::Unique, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(client.ensure_loaded("rules", 5));
    spawner.script = [&](const RequestFrame& f) { return answer(f.serial, c.reply); };
    EXPECT_FALSE(client.ensure_loaded("other", 7));
    EXPECT_EQ(client.loaded(), std::nullopt);
    EXPECT_TRUE(client.connected());
    spawner.script = ScriptedSpawner::echo;
  }
  EXPECT_EQ(spawner.spawned(), 1u);
  EXPECT_EQ(spawner.requests_seen(0), 6u) << "every ensure_loaded after a bad reply sends again";
}

TEST_F(WorkerClientTest, EnsureLoadedGivesUpAfterTheLoadTimeout) {
  spawner.script = [](const RequestFrame&) { return silent(); };
  EXPECT_FALSE(client.ensure_loaded("rules", 5));
  EXPECT_GE(clock.elapsed(), LOAD_TIMEOUT);
  EXPECT_LE(clock.elapsed(), LOAD_TIMEOUT + REPLY_POLL_INTERVAL);
  EXPECT_FALSE(client.connected());
  EXPECT_TRUE(spawner.child(0)->killed);
}

TEST_F(WorkerClientTest, ObservationsAndTheirRefusals) {
  auto seen = request_observation(client, flags, 77, 31, Action::zoom_in);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->tabs, 31u);
  EXPECT_EQ(spawner.request(0, 0), (RequestFrame{1, ObserveRequest{77, 31, Action::zoom_in}}));

  spawner.script = [](const RequestFrame& f) { return answer(f.serial, FailedReply{}); };
  const ObservationRefusal blocked{Outcome::blocked, "Accessibility unavailable. Check the target"};
  EXPECT_EQ(request_observation(client, flags, 77, 31, Action::zoom_in), std::unexpected(blocked));
  EXPECT_TRUE(client.connected()) << "a reply of the wrong kind keeps the worker";

  spawner.script = [](const RequestFrame&) { return silent(); };
  EXPECT_EQ(request_observation(client, flags, 77, 31, Action::zoom_in), std::unexpected(blocked));
  EXPECT_GE(clock.elapsed(), OBSERVE_TIMEOUT);
  EXPECT_LE(clock.elapsed(), OBSERVE_TIMEOUT + REPLY_POLL_INTERVAL);
}

TEST_F(WorkerClientTest, AStopDuringAnObservationCancelsIt) {
  const ObservationRefusal cancelled{Outcome::cancelled, "Stopped by user"};
  flags.paused.set();
  EXPECT_EQ(request_observation(client, flags, 1, 2, Action::next_tab), std::unexpected(cancelled));
  EXPECT_EQ(spawner.spawned(), 0u);
  flags.paused.clear();

  spawner.script = [](const RequestFrame&) { return silent(); };
  clock.at(clock.now() + 40ms, [&] { flags.stop_requested.set(); });
  EXPECT_EQ(request_observation(client, flags, 1, 2, Action::next_tab), std::unexpected(cancelled));
  EXPECT_LE(clock.elapsed(), 40ms + REPLY_POLL_INTERVAL);
  EXPECT_TRUE(spawner.child(0)->killed);
}

TEST_F(WorkerClientTest, AViewThatArrivesAsAStopIsRequestedIsDropped) {
  // The reply lands and the stop comes at the same instant; the reply is received, and dropped.
  spawner.script = [](const RequestFrame& f) { return answer(f.serial, ViewReply{}, 20ms); };
  clock.at(clock.now() + 20ms, [&] { flags.stop_requested.set(); });
  EXPECT_EQ(request_observation(client, flags, 1, 2, Action::next_tab),
            std::unexpected(ObservationRefusal{Outcome::cancelled, "Stopped by user"}));
  EXPECT_TRUE(client.connected()) << "the reply matched: the worker is not torn down";
}

TEST_F(WorkerClientTest, DroppingTheClientKillsAndWaitsForItsWorker) {
  {
    WorkerClient scoped(spawner, flags.signals(), clock);
    ASSERT_TRUE(scoped.worker_request(route(), 500ms));
  }
  EXPECT_TRUE(spawner.child(0)->killed);
  EXPECT_TRUE(spawner.child(0)->waited);
  EXPECT_EQ(spawner.child(0)->streams, 0) << "the pipe thread has released both pipes";
}

}  // namespace
}  // namespace pm
