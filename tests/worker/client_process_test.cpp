// The worker client against real child processes started by the POSIX spawner: this test
// program, started again with an environment variable, serves frames on its standard input and
// output like a worker.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "execute/observation_request.h"
#include "execute/stop_flags.h"
#include "support/spawner_posix.h"
#include "worker/client.h"
#include "worker/frame.h"

namespace pm {
namespace {

using namespace std::chrono_literals;

constexpr const char* CHILD_VARIABLE = "PELLMORAN_CLIENT_TEST_CHILD";

// Load "silent" gets no reply, "exit" ends the process with code 7, "wrong serial" a Loaded
// under the next serial; any other Load gets Loaded with the text's length, Route gets Unique
// with the version as the index, Observe a View whose tab count is the pid. Ends with 0 at the
// end of its input.
int serve_as_child() {
  FileInput in(stdin);
  FileOutput out(stdout);
  for (;;) {
    auto request = read_frame<Request>(in);
    if (!request) return 0;
    ReplyFrame reply{request->serial, FailedReply{}};
    if (const auto* load = std::get_if<LoadRequest>(&request->body)) {
      if (load->text == "silent") continue;
      if (load->text == "exit") return 7;
      if (load->text == "wrong serial") reply.serial += 1;
      reply.body = LoadedReply{load->text.size()};
    } else if (const auto* r = std::get_if<RouteRequest>(&request->body)) {
      reply.body = RouteReply{RouteVerdict::Unique, r->version};
    } else if (const auto* o = std::get_if<ObserveRequest>(&request->body)) {
      Observation seen;
      seen.tabs = o->pid;
      reply.body = ViewReply{seen};
    }
    if (!write_frame(out, reply)) return 1;
  }
}

// Before main, so that nothing but frames ever reaches the child's standard output.
[[maybe_unused]] const bool AS_CHILD = [] {
  if (std::getenv(CHILD_VARIABLE) != nullptr) std::_Exit(serve_as_child());
  return false;
}();

std::string own_path() {
  std::vector<char> buffer(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  return n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string();
}

PosixSpawner child_spawner() {
  return PosixSpawner(own_path(), {}, {std::string(CHILD_VARIABLE) + "=1"});
}

// Keeps the exit code that each child's wait gave.
class RecordingSpawner final : public Spawner {
 public:
  std::expected<SpawnedChild, std::string> spawn() override {
    auto child = inner_.spawn();
    if (child) {
      exits_.push_back(std::make_shared<std::optional<std::uint32_t>>());
      child->process = std::make_unique<Recorded>(std::move(child->process), exits_.back());
    }
    return child;
  }
  [[nodiscard]] std::size_t spawned() const { return exits_.size(); }
  [[nodiscard]] std::optional<std::uint32_t> exit_code(std::size_t i) const {
    return *exits_.at(i);
  }

 private:
  class Recorded final : public ChildProcess {
   public:
    Recorded(std::unique_ptr<ChildProcess> inner,
             std::shared_ptr<std::optional<std::uint32_t>> exit)
        : inner_(std::move(inner)), exit_(std::move(exit)) {}
    void kill() noexcept override { inner_->kill(); }
    std::optional<std::uint32_t> wait() noexcept override { return *exit_ = inner_->wait(); }

   private:
    std::unique_ptr<ChildProcess> inner_;
    std::shared_ptr<std::optional<std::uint32_t>> exit_;
  };

  PosixSpawner inner_ = child_spawner();
  std::vector<std::shared_ptr<std::optional<std::uint32_t>>> exits_;
};

class WorkerProcessTest : public ::testing::Test {
 protected:
  WorkerProcessTest() { flags.stop_controls_active.set(); }
  RecordingSpawner spawner;
  StopFlags flags;
  WorkerClient client{spawner, flags.signals(), monotonic_clock()};
};

TEST_F(WorkerProcessTest, RequestsOfEveryKindTravelToARealChildAndBack) {
  EXPECT_TRUE(client.ensure_loaded("rules", 5));
  auto routed = client.worker_request(RouteRequest{9, AppKind::Edge, "next tab"}, 5s);
  ASSERT_TRUE(routed);
  EXPECT_EQ(*routed, Reply(RouteReply{RouteVerdict::Unique, 9}));
  auto seen = request_observation(client, flags, 77, 4242, Action::next_tab);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->tabs, 4242u);
  EXPECT_EQ(spawner.spawned(), 1u);
  EXPECT_EQ(client.serial(), 3u);
}

TEST_F(WorkerProcessTest, ASilentChildIsKilledAtTheDeadlineAndReplaced) {
  EXPECT_FALSE(client.worker_request(LoadRequest{"silent"}, 50ms));
  EXPECT_FALSE(client.connected());
  EXPECT_EQ(spawner.exit_code(0), 1u) << "killed with exit code 1, and waited for";
  EXPECT_TRUE(client.ensure_loaded("rules", 5));
  EXPECT_EQ(spawner.spawned(), 2u);
}

TEST_F(WorkerProcessTest, AWrongSerialOrAnExitEndsTheWorker) {
  EXPECT_FALSE(client.ensure_loaded("wrong serial", 12));
  EXPECT_FALSE(client.connected());
  EXPECT_FALSE(client.ensure_loaded("exit", 4));
  EXPECT_FALSE(client.connected());
  EXPECT_TRUE(client.ensure_loaded("rules", 5));
  EXPECT_EQ(spawner.spawned(), 3u);
  EXPECT_EQ(client.serial(), 3u);
}

// A rulebook at its size cap, every byte escaped on the wire, is far larger than what a pipe
// buffers: it goes through in many partial writes while the child reads.
TEST_F(WorkerProcessTest, ARulebookAtItsCapGoesThroughThePipe) {
  const std::string text(131072, '\x01');
  EXPECT_TRUE(client.ensure_loaded(text, text.size()));
}

TEST_F(WorkerProcessTest, DroppingTheClientKillsAndWaitsForTheChild) {
  {
    WorkerClient scoped(spawner, flags.signals(), monotonic_clock());
    ASSERT_TRUE(scoped.ensure_loaded("rules", 5));
  }
  EXPECT_EQ(spawner.exit_code(0), 1u);
}

// Each child holds only its own pipe ends: closing one child's input ends that child, and its
// end shows on our side, while another child, started after it, still runs.
TEST(PosixSpawnerTest, AChildSeesTheEndOfItsInputWhileAnotherRuns) {
  PosixSpawner spawner = child_spawner();
  auto first = spawner.spawn();
  ASSERT_TRUE(first) << first.error();
  auto second = spawner.spawn();
  ASSERT_TRUE(second) << second.error();

  first->input.reset();
  auto ended = std::async(std::launch::async, [&] {
    char byte;
    auto read = first->output->read_some(std::span<char>(&byte, 1));
    return read && *read == 0 ? first->process->wait() : std::nullopt;
  });
  if (ended.wait_for(30s) != std::future_status::ready) {
    first->process->kill();
    ADD_FAILURE() << "the first child never saw the end of its input";
  }
  EXPECT_EQ(ended.get(), 0u);

  // The second still answers.
  ASSERT_TRUE(write_frame(*second->input, RequestFrame{1, LoadRequest{"abc"}}));
  auto reply = read_frame<Reply>(*second->output);
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, (ReplyFrame{1, LoadedReply{3}}));
  second->input.reset();
  EXPECT_EQ(second->process->wait(), 0u);
}

TEST(PosixSpawnerTest, AProgramThatCannotStartIsAnError) {
  PosixSpawner spawner("/nonexistent/worker", {});
  auto child = spawner.spawn();
  ASSERT_FALSE(child);
  EXPECT_NE(child.error().find("cannot start the worker"), std::string::npos) << child.error();
}

}  // namespace
}  // namespace pm
