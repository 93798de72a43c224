// The worker client against the real request loop, run on a thread over in-memory pipes: the
// same rulebook text gives the same fingerprint and the same routes on both sides.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "execute/run/observation_request.h"
#include "execute/stop/stop_flags.h"
#include "rules/router.h"
#include "rules/rulebook.h"
#include "rules/starter.h"
#include "worker/client.h"
#include "worker/worker_loop.h"

namespace pm {
namespace {

using namespace std::chrono_literals;

// One direction of a pipe. Reads wait for bytes; the end of the stream comes when the writer is
// gone; a write fails once the reader is gone.
struct Pipe {
  // Guards the four fields below; the two ends share the pipe from different threads and take this
  // lock before touching them.
  std::mutex mutex;
  std::condition_variable changed;
  std::string bytes;
  bool writer_gone = false;
  bool reader_gone = false;

  // Ends the pipe from outside while both end objects still live. A waiting reader wakes and gets
  // 0 even if bytes remain, and later writes fail. Calling it twice changes nothing.
  void break_both_ends() {
    std::lock_guard lock(mutex);
    writer_gone = reader_gone = true;
    changed.notify_all();
  }
};

class PipeReader final : public InputStream {
 public:
  explicit PipeReader(std::shared_ptr<Pipe> p) : p_(std::move(p)) {}
  ~PipeReader() override {
    std::lock_guard lock(p_->mutex);
    p_->reader_gone = true;
    p_->changed.notify_all();
  }
  StreamResult<std::size_t> read_some(std::span<char> buffer) override {
    std::unique_lock lock(p_->mutex);
    // The predicate names both flags as well as the bytes, so a reader blocked on an empty pipe
    // wakes when either side goes; without them a kill would leave it waiting.
    p_->changed.wait(lock,
                     [&] { return !p_->bytes.empty() || p_->writer_gone || p_->reader_gone; });
    // The two endings differ. With the reader marked gone, leftover bytes are abandoned; with only
    // the writer gone, they are read first and 0 comes once the pipe is empty.
    if (p_->reader_gone || p_->bytes.empty()) return 0;
    // Reads may be short: with 10 bytes waiting and a buffer of 4, this gives 4 and leaves 6 for
    // the next call.
    const std::size_t n = std::min(buffer.size(), p_->bytes.size());
    std::copy_n(p_->bytes.data(), n, buffer.data());
    p_->bytes.erase(0, n);
    return n;
  }

 private:
  std::shared_ptr<Pipe> p_;
};

class PipeWriter final : public OutputStream {
 public:
  explicit PipeWriter(std::shared_ptr<Pipe> p) : p_(std::move(p)) {}
  ~PipeWriter() override {
    std::lock_guard lock(p_->mutex);
    p_->writer_gone = true;
    p_->changed.notify_all();
  }
  StreamResult<std::size_t> write_some(std::span<const char> bytes) override {
    std::lock_guard lock(p_->mutex);
    // The writer's own flag counts too, because break_both_ends can set it while this object is
    // still in use.
    if (p_->reader_gone || p_->writer_gone)
      return std::unexpected(StreamError{StreamErrorKind::Io, "broken pipe"});
    // The buffer has no limit, so a write never blocks and takes all its bytes at once.
    p_->bytes.append(bytes.data(), bytes.size());
    p_->changed.notify_all();
    return bytes.size();
  }
  StreamResult<void> flush() override { return {}; }

 private:
  std::shared_ptr<Pipe> p_;
};

// run_worker on a thread of its own; killing it breaks both of its pipes, which ends the loop.
class LoopThread final : public ChildProcess {
 public:
  // The thread keeps references to observe and end, so both must outlive it. Here they are members
  // of the LoopSpawner, and the destructor joins the thread.
  LoopThread(std::shared_ptr<Pipe> in, std::shared_ptr<Pipe> out, const ObserveFunction& observe,
             std::optional<WorkerEnd>& end)
      : in_(std::move(in)), out_(std::move(out)) {
    // The reader and writer are locals of the thread, so when run_worker returns they are
    // destroyed and the client sees the end of the stream. The result is stored before that.
    thread_ = std::thread([this, &observe, &end] {
      PipeReader reader(in_);
      PipeWriter writer(out_);
      end = run_worker(reader, writer, observe);
    });
  }
  ~LoopThread() override {
    // The kill must come first: the loop may be blocked in a read, and joining it before its pipes
    // are broken would hang.
    kill();
    static_cast<void>(wait());
  }
  void kill() noexcept override {
    in_->break_both_ends();
    out_->break_both_ends();
  }
  std::optional<std::uint32_t> wait() noexcept override {
    // A thread can be joined only once, and the destructor waits again after any earlier wait,
    // hence the check.
    if (thread_.joinable()) thread_.join();
    return 0;
  }

 private:
  std::shared_ptr<Pipe> in_;
  std::shared_ptr<Pipe> out_;
  std::thread thread_;
};

class LoopSpawner final : public Spawner {
 public:
  std::expected<SpawnedChild, std::string> spawn() override {
    // Each pipe is shared by one end on the client's side and one on the thread's, so it lives
    // until both have let go.
    auto to_worker = std::make_shared<Pipe>();
    auto from_worker = std::make_shared<Pipe>();
    // The slot must exist before the thread starts, since the thread writes through a reference to
    // it. A deque keeps that reference valid when later spawns append more slots.
    ends.emplace_back();
    SpawnedChild child;
    child.process = std::make_unique<LoopThread>(to_worker, from_worker, observe, ends.back());
    child.input = std::make_unique<PipeWriter>(to_worker);
    child.output = std::make_unique<PipeReader>(from_worker);
    return child;
  }
  // Loop threads read this by reference and without a lock, so a test sets it before the first
  // request, which is what starts a thread.
  ObserveFunction observe;
  // How each worker's loop ended, once it has.
  std::deque<std::optional<WorkerEnd>> ends;
};

class WorkerLoopClientTest : public ::testing::Test {
 protected:
  // Without this flag the client refuses each worker_request before it spawns anything.
  WorkerLoopClientTest() { flags.stop_controls_active.set(); }
  // The client is declared last and so destroyed first, while the spawner and flags it uses still
  // exist.
  LoopSpawner spawner;
  StopFlags flags;
  WorkerClient client{spawner, flags.signals(), monotonic_clock()};
};

TEST_F(WorkerLoopClientTest, TheWorkerHoldsAndRoutesTheRulebookItWasSent) {
  auto book = compile_rulebook(STARTER_RULEBOOK);
  ASSERT_TRUE(book) << book.error();
  ASSERT_TRUE(client.ensure_loaded(STARTER_RULEBOOK, book->fingerprint));
  EXPECT_EQ(client.loaded(), book->fingerprint);

  for (const auto& [app, text] :
       {std::pair{AppKind::Edge, "next tab"}, std::pair{AppKind::Notepad, "next tab"},
        std::pair{AppKind::Other, "snap left"}, std::pair{AppKind::Other, "no such command"}}) {
    SCOPED_TRACE(text);
    auto reply = client.worker_request(RouteRequest{book->fingerprint, app, text}, 5s);
    ASSERT_TRUE(reply);
    // The expected route is computed here from the locally compiled book, so this checks that both
    // sides agree, whatever the verdict is.
    EXPECT_EQ(*reply, Reply(RouteReply{route_command(*book, app, text)}));
  }

  // A route for a rulebook the worker does not hold is Failed, and the worker stays.
  auto stale = client.worker_request(RouteRequest{book->fingerprint + 1, AppKind::Edge, "x"}, 5s);
  ASSERT_TRUE(stale);
  EXPECT_TRUE(std::holds_alternative<FailedReply>(*stale));
  EXPECT_TRUE(client.connected());
  EXPECT_EQ(spawner.ends.size(), 1u);
}

TEST_F(WorkerLoopClientTest, ARulebookThatDoesNotCompileLeavesTheHeldOneInForce) {
  auto book = compile_rulebook(STARTER_RULEBOOK);
  ASSERT_TRUE(book) << book.error();
  ASSERT_TRUE(client.ensure_loaded(STARTER_RULEBOOK, book->fingerprint));
  // 1 is not the fingerprint held, so the text is really sent instead of being answered from what
  // the client remembers.
  EXPECT_FALSE(client.ensure_loaded("rules: [", 1));
  EXPECT_EQ(client.loaded(), std::nullopt) << "the client no longer knows what the worker holds";
  EXPECT_TRUE(client.connected());
  auto reply =
      client.worker_request(RouteRequest{book->fingerprint, AppKind::Edge, "next tab"}, 5s);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(std::holds_alternative<RouteReply>(*reply)) << "the worker still holds the first";
  // Knowing it again costs one Load.
  EXPECT_TRUE(client.ensure_loaded(STARTER_RULEBOOK, book->fingerprint));
}

TEST_F(WorkerLoopClientTest, ObservationsComeFromTheWorkersObserver) {
  Observation tabs;
  tabs.tab = 2;
  tabs.tabs = 5;
  tabs.tab_set = 0x1234;
  spawner.observe = [&](const ObserveRequest& r) -> std::optional<Observation> {
    // Answering for one pid and window only shows that both values reach the observer unswapped;
    // request_observation takes the window first, then the pid.
    if (r.pid != 31 || r.window != 77) return std::nullopt;
    return tabs;
  };
  EXPECT_EQ(request_observation(client, flags, 77, 31, Action::next_tab), tabs);
  // Pid 32 makes the observer return nothing, which reaches the caller as a blocked refusal while
  // the connection stays up.
  EXPECT_EQ(request_observation(client, flags, 77, 32, Action::next_tab),
            std::unexpected(ObservationRefusal{Outcome::blocked, ACCESSIBILITY_UNAVAILABLE}));
  EXPECT_TRUE(client.connected());
}

TEST_F(WorkerLoopClientTest, ALoadedOfAnotherFingerprintIsNotTrustedAndTeardownEndsTheLoop) {
  // The text compiles, but the fingerprint the worker reports is not 0, so the load fails although
  // the exchange itself went well.
  EXPECT_FALSE(client.ensure_loaded(STARTER_RULEBOOK, 0));
  EXPECT_EQ(client.loaded(), std::nullopt);
  EXPECT_TRUE(client.connected());
  client.teardown();
  ASSERT_EQ(spawner.ends.size(), 1u);
  // The loop thread writes this slot, so it may be read only after teardown has ended and joined
  // that thread.
  EXPECT_EQ(spawner.ends[0], WorkerEnd::EndOfInput);
  EXPECT_FALSE(client.connected());
}

}  // namespace
}  // namespace pm
