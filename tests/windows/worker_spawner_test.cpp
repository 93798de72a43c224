// The Win32 spawner and the worker client over it, against a real child process.
#include "windows/win32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "execute/observation_request.h"
#include "execute/stop_flags.h"
#include "windows/unique_handle.h"
#include "windows/worker/spawner_win32.h"
#include "worker/client.h"
#include "worker/frame.h"

namespace pm::win {
namespace {

using namespace std::chrono_literals;

// The cut keeps the last separator, so C:\t\a.exe becomes C:\t\worker_echo_child.exe. With no
// separator in the path, npos + 1 wraps to 0 and the bare file name is left. An unknown own path
// gives an empty string.
std::wstring echo_child_path() {
  auto own = own_executable_path();
  if (!own) return {};
  return own->substr(0, own->find_last_of(L"\\/") + 1) + L"worker_echo_child.exe";
}

// Keeps the exit code that each child's wait gave.
class RecordingSpawner final : public Spawner {
 public:
  // A failed spawn passes through and adds no slot, so spawned() counts successful starts and
  // exit_code(i) belongs to the i-th of them, from 0.
  std::expected<SpawnedChild, std::string> spawn() override {
    auto child = inner_.spawn();
    if (child) {
      // The slot is shared with the process wrapper, so the code stays readable after the client
      // has destroyed its child.
      exits_.push_back(std::make_shared<std::optional<std::uint32_t>>());
      child->process = std::make_unique<Recorded>(std::move(child->process), exits_.back());
    }
    return child;
  }
  [[nodiscard]] std::size_t spawned() const { return exits_.size(); }
  // Empty until wait() has returned a code for that child; an index with no child throws from
  // at().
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
    // The assignment stores the result and yields it for the return, so a later wait overwrites
    // the slot.
    std::optional<std::uint32_t> wait() noexcept override { return *exit_ = inner_->wait(); }

   private:
    std::unique_ptr<ChildProcess> inner_;
    std::shared_ptr<std::optional<std::uint32_t>> exit_;
  };

  Win32Spawner inner_{echo_child_path(), L""};
  std::vector<std::shared_ptr<std::optional<std::uint32_t>>> exits_;
};

TEST(Win32SpawnerTest, OwnPathIsThisProgram) {
  auto own = own_executable_path();
  ASSERT_TRUE(own) << own.error();
  EXPECT_TRUE(own->ends_with(L"\\windows_worker_spawner_test.exe"));
}

TEST(Win32SpawnerTest, AProgramThatCannotStartIsAnError) {
  Win32Spawner spawner(L"C:\\nonexistent\\worker.exe");
  auto child = spawner.spawn();
  ASSERT_FALSE(child);
  EXPECT_TRUE(child.error().starts_with("cannot start the worker: ")) << child.error();
}

// A handle that is inheritable in this process when a worker starts does not reach the worker:
// with its only other holder closed, the pipe reads as broken at once.
TEST(Win32SpawnerTest, TheChildInheritsOnlyItsOwnPipes) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  UniqueHandle read_end, write_end;
  ASSERT_TRUE(CreatePipe(read_end.put(), write_end.put(), &inheritable, 0));
  Win32Spawner spawner(echo_child_path(), L"");
  auto child = spawner.spawn();
  ASSERT_TRUE(child) << child.error();
  // Our write end must stay open until the child has started, or there would be nothing to
  // inherit. Peeking does not block: had the child kept a write end, the call would succeed with
  // no bytes instead of hanging the test.
  write_end.reset();
  DWORD available = 0;
  const BOOL peeked = PeekNamedPipe(read_end.get(), nullptr, 0, nullptr, &available, nullptr);
  EXPECT_FALSE(peeked) << "the child holds a handle it was not given";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
  child->input.reset();
  EXPECT_EQ(child->process->wait(), 0u);
}

// Closing one child's input ends it, and its end shows on our side, while another runs.
TEST(Win32SpawnerTest, AChildSeesTheEndOfItsInputWhileAnotherRuns) {
  Win32Spawner spawner(echo_child_path(), L"");
  auto first = spawner.spawn();
  ASSERT_TRUE(first) << first.error();
  auto second = spawner.spawn();
  ASSERT_TRUE(second) << second.error();

  // The second child started while this pipe was open. Had it inherited our write end, closing
  // ours would not end the first child's input.
  first->input.reset();
  // The read blocks until the child closes its output, so it runs on another thread where the wait
  // can be bounded. A byte or a read error gives no code and fails the check below.
  auto ended = std::async(std::launch::async, [&] {
    char byte;
    auto read = first->output->read_some(std::span<char>(&byte, 1));
    return read && *read == 0 ? first->process->wait() : std::nullopt;
  });
  if (ended.wait_for(30s) != std::future_status::ready) {
    // Ending the child breaks the blocked read; without this, ended.get() would hang.
    first->process->kill();
    ADD_FAILURE() << "the first child never saw the end of its input";
  }
  EXPECT_EQ(ended.get(), 0u);

  // The echo child answers a load with the text's length as the fingerprint, here 3 for "abc".
  ASSERT_TRUE(write_frame(*second->input, RequestFrame{1, LoadRequest{"abc"}}));
  auto reply = read_frame<Reply>(*second->output);
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, (ReplyFrame{1, LoadedReply{3}}));
  second->input.reset();
  EXPECT_EQ(second->process->wait(), 0u);
}

class Win32WorkerClientTest : public ::testing::Test {
 protected:
  Win32WorkerClientTest() { flags.stop_controls_active.set(); }
  RecordingSpawner spawner;
  StopFlags flags;
  // Declared last because it is built from the spawner and the flags, and so it is destroyed
  // before them.
  WorkerClient client{spawner, flags.signals(), monotonic_clock()};
};

TEST_F(Win32WorkerClientTest, RequestsOfEveryKindTravelToTheChildAndBack) {
  EXPECT_TRUE(client.ensure_loaded("rules", 5));
  auto routed = client.worker_request(RouteRequest{9, AppKind::Edge, "next tab"}, 5s);
  ASSERT_TRUE(routed);
  EXPECT_EQ(*routed, Reply(RouteReply{RouteVerdict::Unique, 9}));
  // The 4242 passed in comes back as the tab count, which shows that the argument reached the
  // child and its reply was decoded.
  auto seen = request_observation(client, flags, 77, 4242, Action::next_tab);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->tabs, 4242u);
  EXPECT_EQ(spawner.spawned(), 1u);
}

TEST_F(Win32WorkerClientTest, FailuresEndTheWorkerAndTheNextRequestStartsAnother) {
  EXPECT_FALSE(client.worker_request(LoadRequest{"silent"}, 50ms));
  EXPECT_EQ(spawner.exit_code(0), 1u) << "killed with exit code 1, and waited for";
  // 12 and 4 are the true lengths of these texts, so a mismatched fingerprint is not what makes
  // the two loads fail.
  EXPECT_FALSE(client.ensure_loaded("wrong serial", 12));
  EXPECT_FALSE(client.ensure_loaded("exit", 4));
  EXPECT_FALSE(client.connected());
  EXPECT_TRUE(client.ensure_loaded("rules", 5));
  EXPECT_EQ(spawner.spawned(), 4u);
  // The serial runs on across the four workers; a new worker does not restart it.
  EXPECT_EQ(client.serial(), 4u);
}

// A rulebook at its size cap, every byte escaped on the wire, is far larger than what a pipe
// buffers: it goes through in many partial writes while the child reads.
TEST_F(Win32WorkerClientTest, ARulebookAtItsCapGoesThroughThePipe) {
  const std::string text(131072, '\x01');
  // The expected fingerprint is the full length, 131072, so a text cut short on the way would fail
  // the load.
  EXPECT_TRUE(client.ensure_loaded(text, text.size()));
}

TEST_F(Win32WorkerClientTest, DroppingTheClientKillsAndWaitsForTheChild) {
  {
    WorkerClient scoped(spawner, flags.signals(), monotonic_clock());
    ASSERT_TRUE(scoped.ensure_loaded("rules", 5));
  }
  // A child whose input merely closes exits with 0, so 1 shows that it was killed. The fixture's
  // own client has sent nothing, which leaves index 0 to the scoped one.
  EXPECT_EQ(spawner.exit_code(0), 1u);
}

}  // namespace
}  // namespace pm::win
