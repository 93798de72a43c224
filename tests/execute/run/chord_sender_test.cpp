// The chord sender over a scripted desktop: what goes out, every refusal in its order, and the
// releases owed after the system inserted only part of a chord, offered again on the fake clock
// while the system refuses them too.
#include "execute/run/chord_sender.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "base/fake_clock.h"
#include "execute/fake_desktop.h"

namespace pm {
namespace {

using namespace std::chrono_literals;
using enum Action;
using test::FakeClock;
using test::FakeDesktop;
using Calls = std::vector<std::vector<KeyEvent>>;

// Both handles are only keys into the fake desktop's window map. 0 is what the fake returns when
// no window is in front.
constexpr WindowHandle TARGET = 0x100;
constexpr WindowHandle OTHER = 0x200;
// Windows virtual-key codes in decimal. Ctrl, Shift and Alt each have one code that covers both
// sides of the keyboard, while the Windows key has only a left and a right code, so the held-key
// cases need a row for each.
constexpr std::uint16_t CTRL = 17, SHIFT = 16, ALT = 18, LWIN = 91, RWIN = 92, TAB = 9, L = 76;

// The braces are virtual key, extended flag, release flag. These two helpers build only keys
// without the extended flag; the Home events of page_top are written out for that reason.
KeyEvent down(std::uint16_t vk) { return {vk, false, false}; }
KeyEvent up(std::uint16_t vk) { return {vk, false, true}; }

// The position of each event matters to the tests of partial inserts: an accepted count of n means
// that the first n events of this list went in. With 3 of 4 here, Ctrl is down and its release is
// the one event left out.
const std::vector<KeyEvent> NEXT_TAB = {down(CTRL), down(TAB), up(TAB), up(CTRL)};
const std::vector<KeyEvent> PREVIOUS_TAB = {down(CTRL), down(SHIFT), down(TAB),
                                            up(TAB),    up(SHIFT),   up(CTRL)};

// A target in the foreground with the stop controls active and no key held.
struct Scene {
  // window() creates the entry on first use, so naming a handle is enough to make the window exist
  // with its default facts. OTHER exists but stays behind until a row brings it forward.
  Scene() {
    desktop.window(TARGET);
    desktop.window(OTHER);
    desktop.set_foreground(TARGET);
    // Without this flag a send ends as "Stopped by user", as the row "stop controls gone" shows.
    flags.stop_controls_active.set();
  }

  // The span starts at the current fake time, which it includes, so the key already reads as down
  // in the send that follows.
  void hold(std::uint16_t vk) { desktop.hold_key(vk, clock.now(), clock.now() + 1s); }

  std::expected<void, StepFailure> send(Action a) {
    return send_chord(desktop, clock, flags, TARGET, a);
  }

  // The desktop keeps a reference to the clock, so the clock must be declared before it: built
  // first, destroyed last.
  FakeClock clock;
  FakeDesktop desktop{clock};
  StopFlags flags;
};

// Deriving from Scene lets short tests use its members directly. The table tests build a separate
// Scene for each row instead and leave the fixture's own one untouched.
class ChordSenderTest : public ::testing::Test, protected Scene {};

// The log keeps one inner list per send_input call, so the comparison checks the grouping as well
// as the events: three chords must appear as three lists, not as one long list or as single
// events.
TEST_F(ChordSenderTest, AWholeChordGoesOutInOneCall) {
  EXPECT_TRUE(send(next_tab));
  EXPECT_TRUE(send(previous_tab));
  EXPECT_TRUE(send(page_top));
  EXPECT_EQ(
      desktop.input_calls(),
      (Calls{NEXT_TAB, PREVIOUS_TAB, {down(CTRL), {36, true, false}, {36, true, true}, up(CTRL)}}));
}

// When two conditions hold at once, the failure returned tells which check came first. Ctrl held
// while paused must give "Input state changed", not "Stopped by user", so these rows pin the
// order: missing chord, then keys and foreground, then stop flags.
TEST_F(ChordSenderTest, RefusalsSendNothingAndComeInTheirOrder) {
  const StepFailure input_changed{Outcome::blocked, "Input state changed. Try again"};
  const StepFailure stopped{Outcome::cancelled, "Stopped by user"};
  struct Case {
    const char* name;
    Action action;
    // Runs on the row's new scene before the send, and can change the desktop as well as the
    // flags.
    std::function<void(Scene&)> set;
    StepFailure failure;
  };
  // A held modifier refuses even a chord that does not use it, such as Alt with address_bar, which
  // is Ctrl+L. The chord's own last key refuses too, as the L and Tab rows show.
  const Case cases[] = {
      {"Ctrl held", next_tab, [](auto& t) { t.hold(CTRL); }, input_changed},
      {"Alt held", address_bar, [](auto& t) { t.hold(ALT); }, input_changed},
      {"Shift held", go_back, [](auto& t) { t.hold(SHIFT); }, input_changed},
      {"left Windows key held", zoom_in, [](auto& t) { t.hold(LWIN); }, input_changed},
      {"right Windows key held", zoom_out, [](auto& t) { t.hold(RWIN); }, input_changed},
      {"L held for address_bar", address_bar, [](auto& t) { t.hold(L); }, input_changed},
      {"L held for edit_path", edit_path, [](auto& t) { t.hold(L); }, input_changed},
      {"Tab held for previous_tab", previous_tab, [](auto& t) { t.hold(TAB); }, input_changed},
      {"another window in front", next_tab, [](auto& t) { t.desktop.set_foreground(OTHER); },
       input_changed},
      {"no window in front", next_tab, [](auto& t) { t.desktop.set_foreground(0); }, input_changed},
      {"stop requested", next_tab, [](auto& t) { t.flags.stop_requested.set(); }, stopped},
      {"paused", next_tab, [](auto& t) { t.flags.paused.set(); }, stopped},
      {"stop controls gone", next_tab, [](auto& t) { t.flags.stop_controls_active.clear(); },
       stopped},
      {"a held key comes before the stop test", next_tab,
       [](auto& t) {
         t.hold(CTRL);
         t.flags.paused.set();
       },
       input_changed},
      {"the foreground comes before the stop test", next_tab,
       [](auto& t) {
         t.desktop.set_foreground(OTHER);
         t.flags.stop_requested.set();
       },
       input_changed},
      {"a window action has no chord", maximize, [](auto&) {},
       StepFailure{Outcome::blocked, "Unsupported chord"}},
      {"no chord comes before everything", snap_left,
       [](auto& t) {
         // Either of these two conditions would refuse a real chord; the action without a chord
         // must still be reported as such.
         t.hold(CTRL);
         t.flags.paused.set();
       },
       StepFailure{Outcome::blocked, "Unsupported chord"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Held keys, flags and the input log would otherwise carry over from one row to the next.
    Scene t;
    c.set(t);
    EXPECT_EQ(t.send(c.action), std::unexpected(c.failure));
    // A refusal must come before the first event, so that no key is left pressed by a chord that
    // was turned down.
    EXPECT_TRUE(t.desktop.input_calls().empty());
  }
}

TEST_F(ChordSenderTest, AKeyReleasedBeforeTheSendNoLongerRefuses) {
  // The key is down from 0 ms until just before 10 ms. The first send falls inside that span;
  // after the sleep the time equals the end, which is excluded, so the second send passes. The log
  // then holds one chord, since the refused send added nothing.
  desktop.hold_key(CTRL, clock.now(), clock.now() + 10ms);
  EXPECT_FALSE(send(next_tab));
  clock.sleep(10ms);
  EXPECT_TRUE(send(next_tab));
  EXPECT_EQ(desktop.input_calls(), (Calls{NEXT_TAB}));
}

TEST_F(ChordSenderTest, APartialInsertSendsTheOwedReleasesOnce) {
  struct Case {
    Action action;
    // The count applies to the chord itself. The call with the releases finds no count left, so
    // the fake takes all of it.
    std::vector<std::uint32_t> accepted;
    Calls calls;
  };
  // A release is owed for each key whose press went in and whose release did not, in the order of
  // the chord. For previous_tab with 4 accepted, the three presses and the Tab release are in,
  // which leaves Shift and then Ctrl.
  const Case cases[] = {
      // 3 of 4: the Ctrl release, the fourth event, goes on its own.
      {next_tab, {3}, {NEXT_TAB, {up(CTRL)}}},
      // Only the Ctrl press went in: its release is owed.
      {next_tab, {1}, {NEXT_TAB, {up(CTRL)}}},
      {next_tab, {2}, {NEXT_TAB, {up(TAB), up(CTRL)}}},
      // Nothing went in: nothing is owed.
      {next_tab, {0}, {NEXT_TAB}},
      {previous_tab, {1}, {PREVIOUS_TAB, {up(CTRL)}}},
      {previous_tab, {2}, {PREVIOUS_TAB, {up(SHIFT), up(CTRL)}}},
      {previous_tab, {3}, {PREVIOUS_TAB, {up(TAB), up(SHIFT), up(CTRL)}}},
      {previous_tab, {4}, {PREVIOUS_TAB, {up(SHIFT), up(CTRL)}}},
      {previous_tab, {5}, {PREVIOUS_TAB, {up(CTRL)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << action_name_view(c.action) << " " << c.accepted[0]);
    Scene t;
    t.desktop.accept_counts(c.accepted);
    // The step fails even when the owed releases all go in: the keys are up again, but the target
    // did not get the whole shortcut.
    EXPECT_EQ(t.send(c.action), std::unexpected(StepFailure{
                                    Outcome::failed, "Windows did not accept the full shortcut"}));
    EXPECT_EQ(t.desktop.input_calls(), c.calls);
    EXPECT_EQ(t.clock.elapsed(), 0ms) << "releases taken at once are not waited for";
  }
}

TEST_F(ChordSenderTest, RefusedReleasesAreOfferedAgainForAShortWhile) {
  const std::vector<KeyEvent> tab_ctrl = {up(TAB), up(CTRL)};
  const std::vector<KeyEvent> ctrl = {up(CTRL)};
  const std::vector<KeyEvent> shift_ctrl = {up(SHIFT), up(CTRL)};
  // Two events in, then every offer refused: offered every 5 ms for 50 ms, the first call and
  // ten more, and then given up.
  std::vector<std::uint32_t> refused_always(13, 0);
  // The chord uses the first count and the eleven offers use eleven zeros, so one of the 13 is
  // left over. If a twelfth offer were made it would be refused as well, and the log and the time
  // would both show it.
  refused_always[0] = 2;
  // Takes the list by value and returns it with n copies of the same call appended, which keeps
  // the longest row readable.
  const auto repeated = [](Calls calls, const std::vector<KeyEvent>& call, std::size_t n) {
    calls.insert(calls.end(), n, call);
    return calls;
  };
  struct Case {
    const char* name;
    Action action;
    std::vector<std::uint32_t> accepted;
    Calls calls;
    // Fake time spent waiting between offers, 5 ms for each wait. The first offer follows the
    // chord at once, so a row with two offers takes 5 ms and one with three takes 10 ms.
    Clock::Duration took;
  };
  // The first count is for the chord and each later one for an offer; once they run out, an offer
  // is taken whole. With {2, 0, 1} the offer at 0 ms is refused, the one at 5 ms gets only Shift
  // in, and the one at 10 ms carries Ctrl alone.
  const Case cases[] = {
      {"refused once", next_tab, {2, 0}, {NEXT_TAB, tab_ctrl, tab_ctrl}, 5ms},
      {"refused twice", next_tab, {2, 0, 0}, {NEXT_TAB, tab_ctrl, tab_ctrl, tab_ctrl}, 10ms},
      {"refused once after the press of one key", next_tab, {1, 0}, {NEXT_TAB, ctrl, ctrl}, 5ms},
      {"refused twice after the Shift release",
       previous_tab,
       {5, 0, 0},
       {PREVIOUS_TAB, ctrl, ctrl, ctrl},
       10ms},
      // The Tab release is taken; only the Ctrl release is offered again.
      {"taken in part", next_tab, {2, 1}, {NEXT_TAB, tab_ctrl, ctrl}, 5ms},
      {"refused, then taken in part",
       previous_tab,
       {2, 0, 1},
       {PREVIOUS_TAB, shift_ctrl, shift_ctrl, ctrl},
       10ms},
      {"refused every time", next_tab, refused_always, repeated({NEXT_TAB}, tab_ctrl, 11), 50ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene t;
    t.desktop.accept_counts(c.accepted);
    EXPECT_EQ(t.send(c.action), std::unexpected(StepFailure{
                                    Outcome::failed, "Windows did not accept the full shortcut"}));
    EXPECT_EQ(t.desktop.input_calls(), c.calls);
    EXPECT_EQ(t.clock.elapsed(), c.took);
  }
}

}  // namespace
}  // namespace pm
