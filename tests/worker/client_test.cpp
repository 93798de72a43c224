// The worker client against scripted workers on a fake clock: serials, deadlines, teardown and
// replacement, and the stop controls, each at an exact instant of fake time.
#include "worker/client.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "execute/run/observation_request.h"
#include "execute/stop/stop_flags.h"
#include "worker/failure_kind.h"
#include "worker/scripted_spawner.h"

namespace pm {
namespace {

using namespace std::chrono_literals;
using test::answer;
using test::exit_now;
using test::failure_kind;
using test::FakeClock;
using test::Response;
using test::ScriptedSpawner;
using test::silent;

// The version is 9 because the first test expects that number back as the index of the Unique
// verdict; change both together.
Request route(std::string text = "next tab") { return RouteRequest{9, AppKind::Edge, text}; }

// The members are built top down, so the clock exists before the spawner that uses it, and both
// exist before the client. They are destroyed in reverse, so the client tears its worker down
// while spawner, flags and clock are still alive.
class WorkerClientTest : public ::testing::Test {
 protected:
  // A clear stop_controls_active counts as a stop: without this line worker_request would refuse
  // with Halted before it starts a worker.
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

  // The client's serial is that of the last request sent, so two requests leave it at 2.
  EXPECT_EQ(client.serial(), 2u);
  EXPECT_TRUE(client.connected());
  ASSERT_EQ(spawner.spawned(), 1u);
  // The first index picks the worker in order of starting, the second the request among those that
  // worker received.
  EXPECT_EQ(spawner.request(0, 0), (RequestFrame{1, route()}));
  EXPECT_EQ(spawner.request(0, 1).serial, 2u);
  EXPECT_EQ(clock.elapsed(), Clock::Duration::zero()) << "an answer at hand needs no poll";
}

// Any one of the three flags is enough to refuse. The failure is Halted, not Stopped, which is
// kept for a request already waiting for its reply.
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
    // Fresh flags in each round, so that the flag under test is the only reason for the refusal.
    StopFlags local;
    local.stop_controls_active.set();
    c.set(local);
    WorkerClient gated(spawner, local.signals(), clock);
    EXPECT_EQ(failure_kind(gated.worker_request(route(), 500ms)), WorkerFailureKind::Halted);
    // A refused request uses up no serial.
    EXPECT_EQ(gated.serial(), 0u);
    EXPECT_FALSE(gated.connected());
  }
  EXPECT_EQ(spawner.spawned(), 0u);
}

// A Failed reply under the right serial is a completed exchange: it comes back as a value, not as
// a WorkerFailure, and the caller decides what it means.
TEST_F(WorkerClientTest, FailedIsHandedOnAndTheWorkerStays) {
  spawner.script = [](const RequestFrame& f) { return answer(f.serial, FailedReply{}); };
  auto reply = client.worker_request(route(), 500ms);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(std::holds_alternative<FailedReply>(*reply));
  EXPECT_TRUE(client.connected());
  EXPECT_FALSE(spawner.child(0)->killed);
}

TEST_F(WorkerClientTest, AReplyOfAnotherSerialTearsTheWorkerDown) {
  // Six echoed requests use up serials 1 to 6. The seventh goes out as 7 and is answered under 6,
  // like a late reply to the request before it.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(client.worker_request(route(), 500ms));
  spawner.script = [](const RequestFrame& f) { return answer(f.serial - 1, FailedReply{}); };
  EXPECT_EQ(failure_kind(client.worker_request(route(), 500ms)), WorkerFailureKind::WrongSerial);
  EXPECT_EQ(client.serial(), 7u);
  EXPECT_FALSE(client.connected());
  // Once the serials disagree, no later reply on this connection could be matched to its request,
  // so the worker is ended and also waited for.
  EXPECT_TRUE(spawner.child(0)->killed);
  EXPECT_TRUE(spawner.child(0)->waited);

  spawner.script = ScriptedSpawner::echo;
  EXPECT_TRUE(client.worker_request(route(), 500ms));
  ASSERT_EQ(spawner.spawned(), 2u);
  EXPECT_EQ(spawner.request(1, 0).serial, 8u) << "serials keep counting across workers";
}

TEST_F(WorkerClientTest, ASilentWorkerIsKilledAtTheDeadline) {
  spawner.script = [](const RequestFrame&) { return silent(); };
  EXPECT_EQ(failure_kind(client.worker_request(route(), 500ms)), WorkerFailureKind::Deadline);
  // The wait may end up to one poll late but not early, hence a range instead of an exact time.
  EXPECT_GE(clock.elapsed(), 500ms);
  EXPECT_LE(clock.elapsed(), 500ms + REPLY_POLL_INTERVAL);
  EXPECT_FALSE(client.connected());
  EXPECT_TRUE(spawner.child(0)->killed);
}

TEST_F(WorkerClientTest, AReplyWithinTheLastPollCountsAndALaterOneDoesNot) {
  // The deadline is checked before each poll, so the last poll may overrun it by its length.
  spawner.script = [](const RequestFrame& f) { return answer(f.serial, FailedReply{}, 500ms); };
  // The reply is ready exactly at the deadline and still counts, because the poll that receives it
  // began earlier.
  EXPECT_TRUE(client.worker_request(route(), 500ms));
  spawner.script = [](const RequestFrame& f) {
    return answer(f.serial, FailedReply{}, 500ms + 1ms);
  };
  // One millisecond more and the reply is lost. This needs the polls to line up with 500 ms: a
  // last poll reaching past 501 ms would still receive it.
  EXPECT_EQ(failure_kind(client.worker_request(route(), 500ms)), WorkerFailureKind::Deadline)
      << "a late reply is never seen";
  EXPECT_FALSE(client.connected());
}

TEST_F(WorkerClientTest, AZeroTimeoutSendsAndTearsDownAtOnce) {
  spawner.script = [](const RequestFrame&) { return silent(); };
  // The request is written before the deadline is first checked, so it takes serial 1, but no poll
  // follows and the clock stands still.
  EXPECT_EQ(failure_kind(client.worker_request(route(), 0s)), WorkerFailureKind::Deadline);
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
  // Each round makes its own client and so starts its own worker; this index follows them through
  // the shared spawner.
  std::size_t worker = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StopFlags local;
    local.stop_controls_active.set();
    WorkerClient waiting(spawner, local.signals(), clock);
    const auto start = clock.now();
    // The time is taken from this round's start, since the clock is shared and has already moved
    // in the earlier rounds.
    clock.at(start + 101ms, [&] { c.set(local); });
    // The timeout of 1 s lies far behind the stop at 101 ms, so the deadline cannot be what ends
    // the wait.
    EXPECT_EQ(failure_kind(waiting.worker_request(route(), 1s)), WorkerFailureKind::Stopped);
    EXPECT_GE(clock.now() - start, 101ms);
    EXPECT_LE(clock.now() - start, 101ms + REPLY_POLL_INTERVAL);
    EXPECT_FALSE(waiting.connected());
    EXPECT_TRUE(spawner.child(worker++)->killed);
  }
}

TEST_F(WorkerClientTest, AWorkerThatExitsIsReplacedOnTheNextRequest) {
  spawner.script = [](const RequestFrame&) { return exit_now(); };
  EXPECT_EQ(failure_kind(client.worker_request(route(), 500ms)), WorkerFailureKind::Closed);
  EXPECT_FALSE(client.connected());
  EXPECT_LT(clock.elapsed(), 500ms) << "a closed connection ends the wait, not the deadline";

  spawner.script = ScriptedSpawner::echo;
  EXPECT_TRUE(client.worker_request(route(), 500ms));
  EXPECT_EQ(spawner.spawned(), 2u);
  // The request that met the exit keeps serial 1 although it got no answer; the one to the new
  // worker is 2.
  EXPECT_EQ(client.serial(), 2u);
}

TEST_F(WorkerClientTest, AWorkerThatDiedWhileIdleCostsOneRequest) {
  ASSERT_TRUE(client.worker_request(route(), 500ms));
  // The worker ends while no request is under way. The client learns of it only when it next uses
  // the connection, so that request pays for it.
  spawner.child(0)->end();
  EXPECT_EQ(failure_kind(client.worker_request(route(), 500ms)), WorkerFailureKind::Closed);
  EXPECT_FALSE(client.connected());
  EXPECT_EQ(spawner.spawned(), 1u) << "no request is retried";
  EXPECT_TRUE(client.worker_request(route(), 500ms));
  EXPECT_EQ(spawner.spawned(), 2u);
}

TEST_F(WorkerClientTest, AWorkerThatCannotStartFailsEachRequestAndIsTriedAgain) {
  // Two starts fail: worker_request uses up the first and ensure_loaded the second, so the third
  // attempt gets a worker.
  spawner.failures = 2;
  const WorkerFailure could_not_start{WorkerFailureKind::CouldNotStart, "cannot start the worker"};
  EXPECT_EQ(client.worker_request(route(), 500ms), std::unexpected(could_not_start))
      << "the spawner's message comes with the failure";
  EXPECT_EQ(client.ensure_loaded("text", 4), std::unexpected(could_not_start));
  // A worker that never started was sent nothing, so the count stays at 0 and the first real
  // request is 1.
  EXPECT_EQ(client.serial(), 0u);
  EXPECT_FALSE(client.connected());
  EXPECT_TRUE(client.worker_request(route(), 500ms));
  EXPECT_EQ(client.serial(), 1u);
}

TEST_F(WorkerClientTest, EnsureLoadedSendsOnlyWhatTheWorkerLacks) {
  EXPECT_TRUE(client.ensure_loaded("rules", 5));
  // The second argument is the fingerprint the reply must carry; the echo script answers with 5
  // for this text.
  EXPECT_EQ(client.loaded(), 5u);
  EXPECT_EQ(spawner.request(0, 0), (RequestFrame{1, LoadRequest{"rules"}}));

  spawner.child(0)->end();
  EXPECT_TRUE(client.ensure_loaded("rules", 5)) << "known to be held: nothing is sent";
  EXPECT_EQ(client.serial(), 1u);
  EXPECT_EQ(failure_kind(client.worker_request(route(), 500ms)), WorkerFailureKind::Closed)
      << "the dead worker shows on use";
  // Teardown also forgets the loaded fingerprint. Were it kept, the next ensure_loaded would send
  // nothing and the new worker would have no rules.
  EXPECT_EQ(client.loaded(), std::nullopt);
  EXPECT_TRUE(client.ensure_loaded("rules", 5));
  EXPECT_EQ(spawner.spawned(), 2u);
  // Serial 1 was the first load and 2 the route that found the worker dead, so the reload is 3.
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
  // The first load took no fake time, so all 2 s are the second one's wait, which ran on past the
  // pause at 10 ms.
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
    // Puts the worker back into a known loaded state, so that the cleared fingerprint below comes
    // from this round's bad reply.
    ASSERT_TRUE(client.ensure_loaded("rules", 5));
    spawner.script = [&](const RequestFrame& f) { return answer(f.serial, c.reply); };
    EXPECT_EQ(failure_kind(client.ensure_loaded("other", 7)), WorkerFailureKind::NotLoaded);
    // After an unexpected answer the client cannot tell which rules the worker holds, so it no
    // longer counts on the old fingerprint 5 either.
    EXPECT_EQ(client.loaded(), std::nullopt);
    EXPECT_TRUE(client.connected());
    spawner.script = ScriptedSpawner::echo;
  }
  EXPECT_EQ(spawner.spawned(), 1u);
  // Three rounds of two loads each: the good one is sent every time, because the round before
  // cleared the fingerprint.
  EXPECT_EQ(spawner.requests_seen(0), 6u) << "every ensure_loaded after a bad reply sends again";
}

TEST_F(WorkerClientTest, EnsureLoadedGivesUpAfterTheLoadTimeout) {
  spawner.script = [](const RequestFrame&) { return silent(); };
  EXPECT_EQ(failure_kind(client.ensure_loaded("rules", 5)), WorkerFailureKind::Deadline);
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
  // A Failed reply and a worker that stays silent end in this same refusal; only the silent one
  // costs the worker.
  const ObservationRefusal blocked{Outcome::blocked, "Accessibility unavailable. Check the target"};
  EXPECT_EQ(request_observation(client, flags, 77, 31, Action::zoom_in), std::unexpected(blocked));
  EXPECT_TRUE(client.connected()) << "a reply of the wrong kind keeps the worker";

  spawner.script = [](const RequestFrame&) { return silent(); };
  EXPECT_EQ(request_observation(client, flags, 77, 31, Action::zoom_in), std::unexpected(blocked));
  // The earlier answers came without delay, so the elapsed time is that of the silent request
  // alone.
  EXPECT_GE(clock.elapsed(), OBSERVE_TIMEOUT);
  EXPECT_LE(clock.elapsed(), OBSERVE_TIMEOUT + REPLY_POLL_INTERVAL);
}

TEST_F(WorkerClientTest, AStopDuringAnObservationCancelsIt) {
  const ObservationRefusal cancelled{Outcome::cancelled, "Stopped by user"};
  flags.paused.set();
  // The caller sees the same cancellation whether the stop comes before the request, as here, or
  // during the wait, as below.
  EXPECT_EQ(request_observation(client, flags, 1, 2, Action::next_tab), std::unexpected(cancelled));
  EXPECT_EQ(spawner.spawned(), 0u);
  flags.paused.clear();

  spawner.script = [](const RequestFrame&) { return silent(); };
  clock.at(clock.now() + 40ms, [&] { flags.stop_requested.set(); });
  EXPECT_EQ(request_observation(client, flags, 1, 2, Action::next_tab), std::unexpected(cancelled));
  EXPECT_LE(clock.elapsed(), 40ms + REPLY_POLL_INTERVAL);
  EXPECT_TRUE(spawner.child(0)->killed);
}

// Having the reply is not enough: a stop that is set by the time it is received wins, and the
// caller gets a cancellation instead of a view.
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
  // The fixture's own client has sent nothing and so has no worker; child 0 belongs to the scoped
  // client.
  EXPECT_TRUE(spawner.child(0)->killed);
  EXPECT_TRUE(spawner.child(0)->waited);
  EXPECT_EQ(spawner.child(0)->streams, 0) << "the pipe thread has released both pipes";
}

}  // namespace
}  // namespace pm
