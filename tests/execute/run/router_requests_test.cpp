// The router's two jobs for the executor against scripted workers on a fake clock: the rulebook
// load of a Reload, and the confirmation of typed text, with the texts their failures give.
#include "execute/run/router_requests.h"

#include <gtest/gtest.h>

#include <string>

#include "execute/stop/stop_flags.h"
#include "worker/scripted_spawner.h"

namespace pm {
namespace {

using namespace std::chrono_literals;
using test::answer;
using test::FakeClock;
using test::Response;
using test::ScriptedSpawner;
using test::silent;

// The tests never compute this from the rulebook text. What counts is that the worker's reply to a
// Load carries the same value back.
constexpr std::uint64_t FINGERPRINT = 0x5eed;
constexpr RulebookText RULEBOOK{"rules: []", FINGERPRINT};

class RouterRequestsTest : public ::testing::Test {
 protected:
  // The script looks up load_answer and route_answer at each request, so a test can replace either
  // one midway and the next request uses the new one. Both already hold their defaults here,
  // because members are initialized before the constructor body runs.
  RouterRequestsTest() {
    flags.stop_controls_active.set();
    spawner.script = [this](const RequestFrame& f) {
      if (std::holds_alternative<LoadRequest>(f.body)) return load_answer(f);
      return route_answer(f);
    };
  }

  FakeClock clock;
  ScriptedSpawner spawner{clock};
  StopFlags flags;
  // Built from the spawner, the flags and the clock, so it must be declared after all three.
  WorkerClient router{spawner, flags.signals(), clock};
  // What the worker does with a Load, and with a Route; by default it holds the rulebook and
  // routes every text to rule 3.
  std::function<Response(const RequestFrame&)> load_answer = [](const RequestFrame& f) {
    return answer(f.serial, LoadedReply{FINGERPRINT});
  };
  std::function<Response(const RequestFrame&)> route_answer = [](const RequestFrame& f) {
    return answer(f.serial, RouteReply{RouteOutcome::unique(3)});
  };
};

// All three stop conditions are set together, so the load would fail if it obeyed even one of
// them.
TEST_F(RouterRequestsTest, AReloadLoadsEvenWhileCommandsAreStopped) {
  flags.paused.set();
  flags.stop_requested.set();
  flags.stop_controls_active.clear();
  EXPECT_TRUE(load_into_router(router, RULEBOOK));
  EXPECT_EQ(router.loaded(), FINGERPRINT);
  // The first index is the worker and the second the request within it. Serials start at 1, so the
  // first request of the first worker carries 1.
  EXPECT_EQ(spawner.request(0, 0), (RequestFrame{1, LoadRequest{"rules: []"}}));
}

TEST_F(RouterRequestsTest, AReloadThatTheWorkerDoesNotConfirmSaysTheWorkerIsUnavailable) {
  const auto unavailable = std::unexpected("Rules worker unavailable. Check installation");
  struct Case {
    const char* name;
    // How many of the next worker starts fail. In the row that uses it no request is ever
    // answered, so it needs no load function.
    int start_failures;
    // A plain function pointer, so that null can mark a row without an answer of its own; lambdas
    // that capture nothing convert to it.
    Response (*load)(const RequestFrame&);
  } cases[] = {
      {"no worker starts", 1, nullptr},
      {"Failed", 0, [](const RequestFrame& f) { return answer(f.serial, FailedReply{}); }},
      {"another fingerprint", 0,
       [](const RequestFrame& f) { return answer(f.serial, LoadedReply{FINGERPRINT + 1}); }},
      {"no reply in time", 0, [](const RequestFrame&) { return silent(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    spawner.failures = c.start_failures;
    if (c.load != nullptr) load_answer = c.load;
    // A new client for each row, so that no connection or loaded fingerprint from the row before
    // can affect the result.
    WorkerClient fresh(spawner, flags.signals(), clock);
    EXPECT_EQ(load_into_router(fresh, RULEBOOK), unavailable);
    // A reply with a different fingerprint must not be recorded as loaded either.
    EXPECT_EQ(fresh.loaded(), std::nullopt);
  }
}

TEST_F(RouterRequestsTest, TypedTextIsConfirmedByARouteToExactlyItsRule) {
  // Nothing has been loaded yet, so this one call sends two requests: the Load with serial 1, then
  // the Route with serial 2 that names the rulebook by its fingerprint.
  ASSERT_TRUE(confirm_typed_rule(router, RULEBOOK, AppKind::Edge, "next tab", 3));
  ASSERT_EQ(spawner.requests_seen(0), 2u);
  EXPECT_EQ(spawner.request(0, 0), (RequestFrame{1, LoadRequest{"rules: []"}}));
  EXPECT_EQ(spawner.request(0, 1),
            (RequestFrame{2, RouteRequest{FINGERPRINT, AppKind::Edge, "next tab"}}));

  // A rulebook the worker is known to hold is not sent again.
  ASSERT_TRUE(confirm_typed_rule(router, RULEBOOK, AppKind::Notepad, "x", 3));
  // Two requests from the first confirmation and one from the second, so the second sent only its
  // Route.
  EXPECT_EQ(spawner.requests_seen(0), 3u);
  EXPECT_EQ(spawner.request(0, 2),
            (RequestFrame{3, RouteRequest{FINGERPRINT, AppKind::Notepad, "x"}}));
}

// Only a unique route to the expected rule confirms the text. A unique route to rule 4 fails just
// as an ambiguous one does, and the caller gets the same message for every row.
TEST_F(RouterRequestsTest, EveryOtherAnswerLeavesTheRuleUnconfirmed) {
  const auto not_confirmed = std::unexpected("Rule could not be confirmed. Try again");
  struct Case {
    const char* name;
    Reply reply;
  } cases[] = {
      {"another rule", RouteReply{RouteOutcome::unique(4)}},
      {"Ambiguous", RouteReply{RouteOutcome::of(RouteKind::Ambiguous)}},
      {"Unknown", RouteReply{RouteOutcome::of(RouteKind::Unknown)}},
      {"WrongApp", RouteReply{RouteOutcome::of(RouteKind::WrongApp)}},
      {"Failed", FailedReply{}},
      {"another kind of reply", LoadedReply{FINGERPRINT}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the Route answer changes between rows. The router is shared, so the first row loads the
    // rulebook and the later ones find it already held.
    route_answer = [&](const RequestFrame& f) { return answer(f.serial, c.reply); };
    EXPECT_EQ(confirm_typed_rule(router, RULEBOOK, AppKind::Edge, "next tab", 3), not_confirmed);
    EXPECT_TRUE(router.connected()) << "an answer of the wrong kind keeps the worker";
  }
}

TEST_F(RouterRequestsTest, ARouteThatDoesNotComeInHalfASecondLeavesTheRuleUnconfirmed) {
  // Loading first keeps the Load out of the time measured below.
  ASSERT_TRUE(load_into_router(router, RULEBOOK));
  const auto start = clock.now();
  route_answer = [](const RequestFrame&) { return silent(); };
  EXPECT_EQ(confirm_typed_rule(router, RULEBOOK, AppKind::Edge, "next tab", 3),
            std::unexpected("Rule could not be confirmed. Try again"));
  EXPECT_GE(clock.now() - start, 500ms);
  // The deadline may be noticed one poll late, so the wait can run over by up to one interval.
  EXPECT_LE(clock.now() - start, 500ms + REPLY_POLL_INTERVAL);
  // Silence drops the worker, unlike a reply of the wrong kind, which keeps it.
  EXPECT_FALSE(router.connected());
}

// The steps share one router and one spawner, so their order matters: the request counts further
// down build on the earlier steps.
TEST_F(RouterRequestsTest, ARuleIsNotConfirmedWithoutItsRulebookOrWhileStopped) {
  const auto not_confirmed = std::unexpected("Rule could not be confirmed. Try again");

  // The single failed start is used up by the next call, so the step after it gets a worker.
  spawner.failures = 1;
  EXPECT_EQ(confirm_typed_rule(router, RULEBOOK, AppKind::Edge, "next tab", 3), not_confirmed);
  EXPECT_EQ(spawner.spawned(), 0u);

  load_answer = [](const RequestFrame& f) { return answer(f.serial, FailedReply{}); };
  EXPECT_EQ(confirm_typed_rule(router, RULEBOOK, AppKind::Edge, "next tab", 3), not_confirmed);
  EXPECT_EQ(spawner.requests_seen(0), 1u) << "no Route without the rulebook";

  // The load goes through while paused; the Route is refused before it is sent.
  load_answer = [](const RequestFrame& f) { return answer(f.serial, LoadedReply{FINGERPRINT}); };
  flags.paused.set();
  EXPECT_EQ(confirm_typed_rule(router, RULEBOOK, AppKind::Edge, "next tab", 3), not_confirmed);
  EXPECT_EQ(router.loaded(), FINGERPRINT);
  // The same worker has now seen two requests, the Load that failed and the Load that succeeded.
  // The check below confirms that the second was not a Route.
  EXPECT_EQ(spawner.requests_seen(0), 2u);
  EXPECT_TRUE(std::holds_alternative<LoadRequest>(spawner.request(0, 1).body));
}

}  // namespace
}  // namespace pm
