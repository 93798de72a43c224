// pellmoran.exe --worker as a real child process on pipes: the rulebook it holds, the routes it
// answers, and an observation of another program's real window.
#include "windows/win32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "execute/run/observation_request.h"
#include "execute/stop/stop_flags.h"
#include "rules/router.h"
#include "rules/rulebook.h"
#include "rules/starter.h"
#include "windows/support/test_process.h"
#include "windows/uia/uia_automation.h"
#include "windows/worker/spawner_win32.h"
#include "worker/client.h"
#include "worker/failure_kind.h"
#include "worker/frame.h"

namespace pm::win {
namespace {

using namespace std::chrono_literals;

// The build tree's pellmoran.exe: PELLMORAN_BINARY names the tree (a Unix path under Wine, seen
// through its Z: drive); without it, the tree this test was built in.
std::wstring pellmoran_path() {
  if (const char* binary = std::getenv("PELLMORAN_BINARY"); binary != nullptr && *binary) {
    std::string path = binary;
    if (path.front() == '/') path = "Z:" + path;
    for (char& c : path)
      if (c == '/') c = '\\';
    return std::wstring(path.begin(), path.end()) + L"\\src\\windows\\pellmoran.exe";
  }
  auto own = own_executable_path();
  if (!own) return {};
  const auto tests = own->rfind(L"\\tests\\");
  return own->substr(0, tests) + L"\\src\\windows\\pellmoran.exe";
}

class WorkerProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto spawned = spawner.spawn();
    ASSERT_TRUE(spawned) << spawned.error();
    child = std::move(*spawned);
  }
  void TearDown() override {
    if (child.process) {
      child.process->kill();
      child.process->wait();
    }
  }

  // One request and its reply; none when the worker ended without one.
  std::optional<Reply> ask(Request request) {
    ++serial;
    if (!write_frame(*child.input, RequestFrame{serial, std::move(request)})) return std::nullopt;
    auto reply = read_frame<Reply>(*child.output);
    if (!reply) return std::nullopt;
    EXPECT_EQ(reply->serial, serial);
    return reply->body;
  }

  // Loads the starter rulebook and gives its fingerprint as the worker reports it.
  std::optional<std::uint64_t> load_starter() {
    auto loaded = ask(LoadRequest{std::string(STARTER_RULEBOOK)});
    if (!loaded || !std::holds_alternative<LoadedReply>(*loaded)) return std::nullopt;
    return std::get<LoadedReply>(*loaded).fingerprint;
  }

  // Closes the worker's input and gives its exit code.
  std::optional<std::uint32_t> finish() {
    child.input.reset();
    auto code = child.process->wait();
    child.process.reset();
    return code;
  }

  Win32Spawner spawner{pellmoran_path()};
  SpawnedChild child;
  std::uint64_t serial = 0;
};

TEST_F(WorkerProcessTest, HoldsTheStarterRulebookAndRoutesInIt) {
  auto starter = compile_rulebook(STARTER_RULEBOOK);
  ASSERT_TRUE(starter) << starter.error();
  EXPECT_EQ(ask(RouteRequest{starter->fingerprint, AppKind::Edge, "next tab"}),
            Reply(FailedReply{}))
      << "nothing is held before the first Load";

  const auto fingerprint = load_starter();
  ASSERT_TRUE(fingerprint);
  EXPECT_EQ(*fingerprint, starter->fingerprint);

  EXPECT_EQ(ask(RouteRequest{*fingerprint, AppKind::Edge, "next tab"}),
            Reply(RouteReply{RouteVerdict::Unique, 5}));
  for (const auto& [app, text] :
       {std::pair{AppKind::Notepad, "next tab"}, std::pair{AppKind::Explorer, "go up"},
        std::pair{AppKind::Other, "no such command"}}) {
    EXPECT_EQ(ask(RouteRequest{*fingerprint, app, text}),
              Reply(RouteReply{route_command(*starter, app, text)}))
        << text;
  }
  EXPECT_EQ(ask(RouteRequest{*fingerprint + 1, AppKind::Edge, "next tab"}), Reply(FailedReply{}));

  // A text that does not compile changes nothing.
  EXPECT_EQ(ask(LoadRequest{"version: [\n"}), Reply(FailedReply{}));
  EXPECT_EQ(ask(RouteRequest{*fingerprint, AppKind::Edge, "next tab"}),
            Reply(RouteReply{RouteVerdict::Unique, 5}));
  EXPECT_EQ(finish(), 0u);
}

TEST_F(WorkerProcessTest, ABadFrameEndsTheWorkerWithoutAReply) {
  ASSERT_TRUE(load_starter());
  const char empty_frame[4] = {0, 0, 0, 0};
  ASSERT_TRUE(write_all(*child.input, empty_frame));
  char byte;
  auto read = child.output->read_some(std::span<char>(&byte, 1));
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, 0u) << "no byte answers the bad frame";
  EXPECT_EQ(child.process->wait(), 1u);
  child.process.reset();
}

// The worker answers an observation of another program's real window, and stays in step for the
// next request. Where the window checks cannot be read (as this process's own adapter finds on
// the same window), the answer is Failed; a window of another process is Failed everywhere.
TEST_F(WorkerProcessTest, ObservingNotepadIsAnsweredAndTheWorkerGoesOn) {
  const auto fingerprint = load_starter();
  ASSERT_TRUE(fingerprint);

  auto notepad = test::TestProcess::start(L"notepad.exe");
  ASSERT_TRUE(notepad) << notepad.error();
  HWND window = notepad->wait_for_window(nullptr, 30s);
  ASSERT_NE(window, nullptr) << "notepad showed no window";
  const auto handle = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window));

  UiaAutomation automation;
  ASSERT_TRUE(automation.ensure_created());
  bool checks_readable = false;
  {
    auto element = automation.element_from_handle(handle);
    ASSERT_TRUE(element) << element.error().what;
    checks_readable =
        (*element)->process_id() && (*element)->is_enabled() && (*element)->is_offscreen();
  }

  for (const Action action : {Action::next_tab, Action::maximize}) {
    SCOPED_TRACE(action_name_view(action));
    const auto reply = ask(ObserveRequest{handle, notepad->pid(), action});
    ASSERT_TRUE(reply) << "the worker ended instead of answering";
    if (!checks_readable) {
      EXPECT_EQ(*reply, Reply(FailedReply{}));
    }
  }
  EXPECT_EQ(ask(ObserveRequest{handle, notepad->pid() + 4, Action::zoom_in}), Reply(FailedReply{}));
  EXPECT_EQ(ask(RouteRequest{*fingerprint, AppKind::Edge, "next tab"}),
            Reply(RouteReply{RouteVerdict::Unique, 5}));
  EXPECT_EQ(finish(), 0u);
}

// Hands out real workers and can kill the newest one behind the client's back, as a crash would.
class KillableSpawner final : public Spawner {
 public:
  std::expected<SpawnedChild, std::string> spawn() override {
    auto child = inner_.spawn();
    if (child) {
      auto shared = std::shared_ptr<ChildProcess>(std::move(child->process));
      newest_ = shared;
      child->process = std::make_unique<Shared>(std::move(shared));
      ++spawned_;
    }
    return child;
  }
  void kill_newest() {
    if (auto p = newest_.lock()) {
      p->kill();
      p->wait();
    }
  }
  [[nodiscard]] std::size_t spawned() const { return spawned_; }

 private:
  class Shared final : public ChildProcess {
   public:
    explicit Shared(std::shared_ptr<ChildProcess> inner) : inner_(std::move(inner)) {}
    void kill() noexcept override { inner_->kill(); }
    std::optional<std::uint32_t> wait() noexcept override { return inner_->wait(); }

   private:
    std::shared_ptr<ChildProcess> inner_;
  };

  Win32Spawner inner_{pellmoran_path()};
  std::weak_ptr<ChildProcess> newest_;
  std::size_t spawned_ = 0;
};

TEST(WorkerClientOnRealWorker, LoadsRoutesAndReplacesAKilledWorker) {
  auto starter = compile_rulebook(STARTER_RULEBOOK);
  ASSERT_TRUE(starter) << starter.error();
  KillableSpawner spawner;
  StopFlags flags;
  flags.stop_controls_active.set();
  WorkerClient client(spawner, flags.signals(), monotonic_clock());

  ASSERT_TRUE(client.ensure_loaded(STARTER_RULEBOOK, starter->fingerprint));
  EXPECT_EQ(client.loaded(), starter->fingerprint) << "Loaded carries the desktop's fingerprint";
  const Request route = RouteRequest{starter->fingerprint, AppKind::Edge, "next tab"};
  EXPECT_EQ(client.worker_request(route, 5s), Reply(RouteReply{RouteVerdict::Unique, 5}));

  // A stop in force refuses the route before anything is sent or started.
  flags.stop_requested.set();
  EXPECT_EQ(pm::test::failure_kind(client.worker_request(route, 5s)), WorkerFailureKind::Halted);
  flags.stop_requested.clear();
  EXPECT_EQ(spawner.spawned(), 1u);

  // A worker that dies fails the request in flight; the next one gets a new worker, which
  // must be loaded again before it can route.
  spawner.kill_newest();
  EXPECT_EQ(pm::test::failure_kind(client.worker_request(route, 5s)), WorkerFailureKind::Closed);
  EXPECT_FALSE(client.connected());
  ASSERT_TRUE(client.ensure_loaded(STARTER_RULEBOOK, starter->fingerprint));
  EXPECT_EQ(spawner.spawned(), 2u);
  EXPECT_EQ(client.worker_request(route, 5s), Reply(RouteReply{RouteVerdict::Unique, 5}));
}

}  // namespace
}  // namespace pm::win
