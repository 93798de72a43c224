#pragma once
// What every Spawner promises (worker/spawner.h), as one typed test suite over a factory, so that
// the POSIX spawner natively and the Win32 spawner under Wine are held to the same contract, both
// against the same echo child (worker_echo_child.cpp) and both under the worker client. A factory
// is a type with three static functions:
//   std::unique_ptr<Spawner> echo();      a spawner of the echo child
//   std::unique_ptr<Spawner> missing();   a spawner of a program that does not exist
//   std::unique_ptr<StrayPipe> stray_pipe();
// and each test program instantiates the suite with its own:
//   INSTANTIATE_TYPED_TEST_SUITE_P(Posix, SpawnerContract, PosixFactory);
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "execute/run/observation_request.h"
#include "execute/stop/stop_flags.h"
#include "worker/client.h"
#include "worker/failure_kind.h"
#include "worker/frame.h"
#include "worker/spawner.h"

namespace pm::test {

// A pipe that this process holds, both ends inheritable by any child, while a child starts.
class StrayPipe {
 public:
  virtual ~StrayPipe() = default;
  virtual void close_write_end() = 0;
  // True when nobody holds the write end any more; asked without waiting.
  [[nodiscard]] virtual bool write_end_gone() = 0;
};

// Hands out the factory's echo children and keeps the exit code that each child's wait gave.
class RecordingSpawner final : public Spawner {
 public:
  explicit RecordingSpawner(std::unique_ptr<Spawner> inner) : inner_(std::move(inner)) {}
  std::expected<SpawnedChild, std::string> spawn() override {
    auto child = inner_->spawn();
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

  std::unique_ptr<Spawner> inner_;
  std::vector<std::shared_ptr<std::optional<std::uint32_t>>> exits_;
};

template <class Factory>
class SpawnerContract : public ::testing::Test {
 protected:
  SpawnerContract() { flags.stop_controls_active.set(); }
  RecordingSpawner spawner{Factory::echo()};
  StopFlags flags;
  WorkerClient client{spawner, flags.signals(), monotonic_clock()};
};

TYPED_TEST_SUITE_P(SpawnerContract);

TYPED_TEST_P(SpawnerContract, AProgramThatCannotStartIsAnError) {
  auto child = TypeParam::missing()->spawn();
  ASSERT_FALSE(child);
  EXPECT_TRUE(child.error().starts_with("cannot start the worker: ")) << child.error();
}

// A handle that is inheritable in this process when a child starts does not reach the child:
// with our end closed, nobody holds the pipe's write end.
TYPED_TEST_P(SpawnerContract, TheChildInheritsOnlyItsOwnPipes) {
  auto stray = TypeParam::stray_pipe();
  auto child = TypeParam::echo()->spawn();
  ASSERT_TRUE(child) << child.error();
  stray->close_write_end();
  EXPECT_TRUE(stray->write_end_gone()) << "the child holds a handle it was not given";
  child->input.reset();
  EXPECT_EQ(child->process->wait(), 0u);
}

// Closing one child's input ends it, and its end shows on our side, while another runs.
TYPED_TEST_P(SpawnerContract, AChildSeesTheEndOfItsInputWhileAnotherRuns) {
  auto spawner = TypeParam::echo();
  auto first = spawner->spawn();
  ASSERT_TRUE(first) << first.error();
  auto second = spawner->spawn();
  ASSERT_TRUE(second) << second.error();

  first->input.reset();
  auto ended = std::async(std::launch::async, [&] {
    char byte;
    auto read = first->output->read_some(std::span<char>(&byte, 1));
    return read && *read == 0 ? first->process->wait() : std::nullopt;
  });
  if (ended.wait_for(std::chrono::seconds{30}) != std::future_status::ready) {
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

TYPED_TEST_P(SpawnerContract, RequestsOfEveryKindTravelToTheChildAndBack) {
  EXPECT_TRUE(this->client.ensure_loaded("rules", 5));
  auto routed = this->client.worker_request(RouteRequest{9, AppKind::Edge, "next tab"},
                                            std::chrono::seconds{5});
  ASSERT_TRUE(routed);
  EXPECT_EQ(*routed, Reply(RouteReply{RouteVerdict::Unique, 9}));
  auto seen = request_observation(this->client, this->flags, 77, 4242, Action::next_tab);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->tabs, 4242u);
  EXPECT_EQ(this->spawner.spawned(), 1u);
  EXPECT_EQ(this->client.serial(), 3u);
}

TYPED_TEST_P(SpawnerContract, ASilentChildIsKilledAtTheDeadlineAndReplaced) {
  EXPECT_EQ(failure_kind(
                this->client.worker_request(LoadRequest{"silent"}, std::chrono::milliseconds{50})),
            WorkerFailureKind::Deadline);
  EXPECT_FALSE(this->client.connected());
  EXPECT_EQ(this->spawner.exit_code(0), 1u) << "killed with exit code 1, and waited for";
  EXPECT_TRUE(this->client.ensure_loaded("rules", 5));
  EXPECT_EQ(this->spawner.spawned(), 2u);
}

TYPED_TEST_P(SpawnerContract, AWrongSerialOrAnExitEndsTheWorker) {
  EXPECT_EQ(failure_kind(this->client.ensure_loaded("wrong serial", 12)),
            WorkerFailureKind::WrongSerial);
  EXPECT_FALSE(this->client.connected());
  EXPECT_EQ(failure_kind(this->client.ensure_loaded("exit", 4)), WorkerFailureKind::Closed);
  EXPECT_FALSE(this->client.connected());
  EXPECT_TRUE(this->client.ensure_loaded("rules", 5));
  EXPECT_EQ(this->spawner.spawned(), 3u);
  EXPECT_EQ(this->client.serial(), 3u);
}

// A rulebook at its size cap, every byte escaped on the wire, is far larger than what a pipe
// buffers: it goes through in many partial writes while the child reads.
TYPED_TEST_P(SpawnerContract, ARulebookAtItsCapGoesThroughThePipe) {
  const std::string text(131072, '\x01');
  EXPECT_TRUE(this->client.ensure_loaded(text, text.size()));
}

TYPED_TEST_P(SpawnerContract, DroppingTheClientKillsAndWaitsForTheChild) {
  {
    WorkerClient scoped(this->spawner, this->flags.signals(), monotonic_clock());
    ASSERT_TRUE(scoped.ensure_loaded("rules", 5));
  }
  EXPECT_EQ(this->spawner.exit_code(0), 1u);
}

REGISTER_TYPED_TEST_SUITE_P(SpawnerContract, AProgramThatCannotStartIsAnError,
                            TheChildInheritsOnlyItsOwnPipes,
                            AChildSeesTheEndOfItsInputWhileAnotherRuns,
                            RequestsOfEveryKindTravelToTheChildAndBack,
                            ASilentChildIsKilledAtTheDeadlineAndReplaced,
                            AWrongSerialOrAnExitEndsTheWorker, ARulebookAtItsCapGoesThroughThePipe,
                            DroppingTheClientKillsAndWaitsForTheChild);

}  // namespace pm::test
