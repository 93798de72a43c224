#include "worker/worker_loop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/siphash.h"
#include "fake_automation.h"
#include "rules/router.h"
#include "rules/rulebook.h"
#include "rules/starter.h"
#include "worker/frame.h"
#include "worker/framed.h"

namespace pm {
namespace {

// Encodes the frames back to back, as they would follow each other on the worker's input. A failed
// write is only an EXPECT, because ASSERT cannot be used in a function that returns a value.
std::string requests(const std::vector<RequestFrame>& frames) {
  MemoryOutput out;
  for (const auto& frame : frames) EXPECT_TRUE(write_frame(out, frame).has_value());
  return out.bytes();
}

using test::length_prefix;

struct Session {
  WorkerEnd end;
  std::vector<ReplyFrame> replies;
  std::size_t flushes;
  // Input bytes still untouched when the loop returned; shows whether it read past a bad frame.
  std::size_t unread;
};

Session serve(std::string input, const ObserveFunction& observe = {}) {
  MemoryInput in(std::move(input), 7);
  MemoryOutput out;
  // Braced initializers are evaluated left to right, so run_worker has finished before the flushes
  // and the remaining input are counted. Reordering the fields of Session would break this.
  Session session{run_worker(in, out, observe), {}, out.flushes(), in.remaining()};
  MemoryInput replies(out.bytes());
  while (replies.remaining() > 0) {
    auto frame = read_frame<Reply>(replies);
    EXPECT_TRUE(frame.has_value());
    // Without a value there is no frame to move from, and the rest of the output has no known
    // frame boundary.
    if (!frame) break;
    session.replies.push_back(std::move(*frame));
  }
  return session;
}

const std::string BROKEN_RULEBOOK = "version: 2\nrules: []\n";

class WorkerLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto compiled = compile_rulebook(STARTER_RULEBOOK);
    // A fatal failure here makes the test body be skipped, so no test runs against an empty
    // starter.
    ASSERT_TRUE(compiled.has_value()) << compiled.error();
    starter = std::move(*compiled);
  }

  // What the desktop's own router says, as the worker must answer it.
  ReplyFrame desktop_route(std::uint64_t serial, AppKind app, const std::string& text) const {
    return ReplyFrame{serial, RouteReply{route_command(starter, app, text)}};
  }

  Rulebook starter;
};

TEST_F(WorkerLoopTest, RoutesOnlyInTheHeldRulebookOfTheSameFingerprint) {
  // The version in a Route request must equal this hash of the loaded text; Loaded replies carry
  // the same value.
  const std::uint64_t f = text_hash(STARTER_RULEBOOK);
  const std::string starter_text(STARTER_RULEBOOK);
  const auto s = serve(requests({
      {1, RouteRequest{f, AppKind::Edge, "next tab"}},  // nothing held yet
      {2, LoadRequest{BROKEN_RULEBOOK}},                // does not compile
      {3, RouteRequest{f, AppKind::Edge, "next tab"}},  // still nothing held
      {4, LoadRequest{starter_text}},
      {5, RouteRequest{f, AppKind::Edge, "next tab"}},
      {6, RouteRequest{f + 1, AppKind::Edge, "next tab"}},  // another rulebook's version
      {7, LoadRequest{BROKEN_RULEBOOK}},                    // the held rulebook stays
      {8, RouteRequest{f, AppKind::Explorer, "  Next   TAB "}},
      {9, RouteRequest{f, AppKind::Edge, "no such command"}},
      {10, LoadRequest{starter_text}},
      {11, RouteRequest{f, AppKind::Notepad, "snap left"}},
  }));
  EXPECT_EQ(s.end, WorkerEnd::EndOfInput);
  const std::vector<ReplyFrame> expected = {
      {1, FailedReply{}},
      {2, FailedReply{}},
      {3, FailedReply{}},
      {4, LoadedReply{f}},
      desktop_route(5, AppKind::Edge, "next tab"),
      {6, FailedReply{}},
      {7, FailedReply{}},
      desktop_route(8, AppKind::Explorer, "  Next   TAB "),
      desktop_route(9, AppKind::Edge, "no such command"),
      {10, LoadedReply{f}},
      desktop_route(11, AppKind::Notepad, "snap left"),
  };
  EXPECT_EQ(s.replies, expected);
  // One flush per reply, failures included: a reply left in a buffer would keep a waiting client
  // blocked.
  EXPECT_EQ(s.flushes, expected.size());
  // The verdicts above are not all alike, so the comparison says something.
  EXPECT_TRUE(std::holds_alternative<RouteReply>(expected[4].body));
  // Replies sit at serial minus one: index 4 is request 5, and index 7 below is request 8, the
  // same command sent for another application.
  EXPECT_TRUE(std::get<RouteReply>(expected[4].body).outcome.is_unique());
  EXPECT_EQ(std::get<RouteReply>(expected[7].body).outcome.kind, RouteVerdict::WrongApp);
}

TEST_F(WorkerLoopTest, ObserveAnswersWithTheObservationOrFailed) {
  std::vector<ObserveRequest> asked;
  Observation seen;
  seen.editable = true;
  seen.focus = FocusKind::Search;
  const ObserveFunction observe = [&](const ObserveRequest& r) -> std::optional<Observation> {
    asked.push_back(r);
    // No observation must become a Failed reply, and the loop must go on to the next request.
    if (r.pid == 0) return std::nullopt;
    return seen;
  };
  // Serial 41 comes twice on purpose: the worker echoes the serial it was given and does not
  // require serials to be new or rising.
  const auto s = serve(requests({{41, ObserveRequest{0x10, 5, Action::search_folder}},
                                 {42, ObserveRequest{0x10, 0, Action::go_back}},
                                 {41, ObserveRequest{0x20, 6, Action::zoom_out}}}),
                       observe);
  EXPECT_EQ(s.end, WorkerEnd::EndOfInput);
  const std::vector<ReplyFrame> expected = {
      {41, ViewReply{seen}}, {42, FailedReply{}}, {41, ViewReply{seen}}};
  EXPECT_EQ(s.replies, expected);
  const std::vector<ObserveRequest> expected_asked = {
      {0x10, 5, Action::search_folder}, {0x10, 0, Action::go_back}, {0x20, 6, Action::zoom_out}};
  EXPECT_EQ(asked, expected_asked);
}

TEST_F(WorkerLoopTest, ObservesThroughAutomationAndRetriesItsCreation) {
  testing::FakeAutomation fake;
  fake.windows[0x99] = fake.add(testing::FakeNode{});
  fake.focus = fake.add(testing::FakeNode{});
  // Only the first creation fails. Request 2 repeats request 1 and succeeds, so a failure must not
  // be remembered; request 3 differs from it only in the pid, 8 for 7, and must fail.
  fake.create_failures = 1;
  const auto s = serve(requests({{1, ObserveRequest{0x99, 7, Action::maximize}},
                                 {2, ObserveRequest{0x99, 7, Action::maximize}},
                                 {3, ObserveRequest{0x99, 8, Action::maximize}}}),
                       observe_through(fake));
  const std::vector<ReplyFrame> expected = {
      {1, FailedReply{}}, {2, ViewReply{Observation{}}}, {3, FailedReply{}}};
  EXPECT_EQ(s.replies, expected);
  // The function from observe_through is a temporary that dies with the serve statement, so this
  // count is taken after it has let go of what it held.
  EXPECT_EQ(fake.live, 0);
}

TEST_F(WorkerLoopTest, EndsWithoutAnswerOnAnythingThatIsNotARequest) {
  const std::string good = requests({{1, LoadRequest{BROKEN_RULEBOOK}}});
  const std::string after = requests({{2, LoadRequest{BROKEN_RULEBOOK}}});
  struct Case {
    std::string name;
    std::string bad;
    WorkerEnd end;
  };
  const std::string unknown_action =
      R"({"serial":9,"body":{"Observe":{"window":1,"pid":2,"action":"close_window"}}})";
  const std::string unknown_app =
      R"({"serial":9,"body":{"Route":{"version":1,"app":"Word","text":"x"}}})";
  const std::string reply_body = R"({"serial":9,"body":"Failed"})";
  const Case cases[] = {
      {"length 0", length_prefix(0), WorkerEnd::BadRequest},
      {"length over the limit", length_prefix(MAX_FRAME_BYTES + 1) + std::string(64, ' '),
       WorkerEnd::BadRequest},
      {"unknown action", length_prefix(unknown_action.size()) + unknown_action,
       WorkerEnd::BadRequest},
      {"unknown application", length_prefix(unknown_app.size()) + unknown_app,
       WorkerEnd::BadRequest},
      {"a reply", length_prefix(reply_body.size()) + reply_body, WorkerEnd::BadRequest},
      {"end inside the length", std::string("\x05\x00", 2), WorkerEnd::EndOfInput},
      {"end inside the body", length_prefix(50) + "{\"serial\"", WorkerEnd::EndOfInput},
  };
  for (const auto& c : cases) {
    // A request that follows a bad frame is never read; a truncated one is the end of the input.
    const bool truncated = c.end == WorkerEnd::EndOfInput;
    // Nothing may follow a truncated frame, since the next request's bytes would fill in the
    // missing part: after 05 00 they would complete the length.
    const auto s = serve(good + c.bad + (truncated ? "" : after));
    EXPECT_EQ(s.end, c.end) << c.name;
    ASSERT_EQ(s.replies.size(), 1U) << c.name;  // only the request before the bad one
    EXPECT_EQ(s.replies[0], (ReplyFrame{1, FailedReply{}})) << c.name;
    if (!truncated) {
      // A lower bound, because a frame refused at its length can leave its own body unread as
      // well.
      EXPECT_GE(s.unread, after.size()) << c.name;
    }
  }
  EXPECT_EQ(serve("").end, WorkerEnd::EndOfInput);
  EXPECT_TRUE(serve("").replies.empty());
}

TEST_F(WorkerLoopTest, EndsWhenTheReplyCannotBeWritten) {
  // Even a Load that does not compile owes a reply, so the first request is enough to reach the
  // failing write.
  MemoryInput in(requests({{1, LoadRequest{BROKEN_RULEBOOK}}, {2, LoadRequest{BROKEN_RULEBOOK}}}));
  MemoryOutput out(1024, 10);
  EXPECT_EQ(run_worker(in, out, {}), WorkerEnd::ReplyNotWritten);
  EXPECT_GT(in.remaining(), 0U);  // the second request was never read
}

TEST_F(WorkerLoopTest, ServesOverCStreams) {
  std::FILE* input = std::tmpfile();
  std::FILE* output = std::tmpfile();
  ASSERT_NE(input, nullptr);
  ASSERT_NE(output, nullptr);
  const std::string bytes = requests({{3, LoadRequest{std::string(STARTER_RULEBOOK)}}});
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), input), bytes.size());
  // Moves back to the start, and is also required by C between writing a stream and reading it.
  std::rewind(input);
  FileInput in(input);
  FileOutput out(output);
  EXPECT_EQ(run_worker(in, out, {}), WorkerEnd::EndOfInput);
  std::rewind(output);
  FileInput replies(output);
  const auto reply = read_frame<Reply>(replies);
  ASSERT_TRUE(reply.has_value()) << reply.error().message;
  EXPECT_EQ(*reply, (ReplyFrame{3, LoadedReply{starter.fingerprint}}));
  // The output holds exactly one reply, with no stray bytes after it.
  EXPECT_EQ(read_frame<Reply>(replies).error().kind, StreamErrorKind::EndOfStream);
  std::fclose(input);
  std::fclose(output);
}

}  // namespace
}  // namespace pm
