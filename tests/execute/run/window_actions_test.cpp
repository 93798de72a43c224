// The window actions over a scripted desktop whose placement calls take effect a little later:
// the snap arithmetic, the checks and their texts, the last-moment checks, the placement
// memory's life, and the effect check with its tolerance.
#include "execute/run/window_actions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "base/fake_clock.h"
#include "execute/fake_desktop.h"

namespace pm {
namespace {

using namespace std::chrono_literals;
using test::FakeClock;
using test::FakeDesktop;
using test::PositionCall;
using test::ShowCall;

constexpr WindowHandle A = 0x100;
constexpr WindowHandle B = 0x200;
constexpr Rect WORK{0, 0, 1920, 1080};
constexpr Rect A_NORMAL{100, 100, 900, 700};
constexpr Rect B_NORMAL{300, 200, 1000, 800};

TargetWindow target_of(WindowHandle w, std::uint32_t pid, std::uint64_t created) {
  TargetWindow t;
  t.hwnd = w;
  t.pid = pid;
  t.process_created = created;
  return t;
}

test::FakeWindow window_in_work_area(bool zoomed) {
  test::FakeWindow f;
  f.zoomed = zoomed;
  f.rect = A_NORMAL;
  f.normal = A_NORMAL;
  f.work_area = WORK;
  return f;
}

// As the rule run verifies: poll every 7 ms until the effect shows or 1.25 s have passed.
bool shows_within_deadline(FakeClock& clock, const Desktop& desktop, Action action,
                           WindowHandle hwnd, const std::optional<Rect>& expected) {
  const auto deadline = clock.now() + 1250ms;
  while (clock.now() < deadline) {
    if (window_effect_visible(desktop, action, hwnd, expected)) return true;
    clock.sleep(7ms);
  }
  return false;
}

class WindowActionsTest : public ::testing::Test {
 protected:
  WindowActionsTest() {
    add_window(A, 40, A_NORMAL);
    add_window(B, 50, B_NORMAL);
    desktop.set_foreground(A);
    flags.stop_controls_active.set();
  }

  void add_window(WindowHandle w, std::uint32_t pid, Rect normal) {
    auto& f = desktop.window(w);
    f.pid = pid;
    f.rect = normal;
    f.normal = normal;
    f.work_area = WORK;
    f.apply_delay = 15ms;
    targets[w] = target_of(w, pid, 1000 + pid);
  }

  std::expected<std::optional<Rect>, StepFailure> perform(WindowHandle w, Action action) {
    desktop.set_foreground(w);
    return perform_window_action(desktop, flags, targets[w], action, placement);
  }

  // Performs the action and polls for its effect; the expected rectangle it had, or a failure.
  ::testing::AssertionResult performed_and_seen(WindowHandle w, Action action) {
    auto done = perform(w, action);
    if (!done) return ::testing::AssertionFailure() << done.error().text;
    if (!shows_within_deadline(clock, desktop, action, w, *done)) {
      return ::testing::AssertionFailure() << action_name_view(action) << " never showed";
    }
    return ::testing::AssertionSuccess();
  }

  FakeClock clock;
  FakeDesktop desktop{clock};
  StopFlags flags;
  std::map<WindowHandle, TargetWindow> targets;
  std::optional<PlacementMemory> placement;
};

TEST(SnapPlacement, HalvesOfTheWorkArea) {
  struct Case {
    Rect work;
    bool left;
    SnapPlacement place;
  };
  for (const Case& c : std::vector<Case>{
           // An odd width: the left half is the smaller one.
           {{0, 0, 1919, 1080}, true, {{0, 0}, 959, 1080, {0, 0, 959, 1080}}},
           {{0, 0, 1919, 1080}, false, {{959, 0}, 960, 1080, {959, 0, 1919, 1080}}},
           // A monitor left of the primary one.
           {{-1920, 0, 0, 1080}, true, {{-1920, 0}, 960, 1080, {-1920, 0, -960, 1080}}},
           {{-1920, 0, 0, 1080}, false, {{-960, 0}, 960, 1080, {-960, 0, 0, 1080}}},
           // An odd width left of the origin rounds toward the left edge as well.
           {{-1919, 0, 0, 1080}, true, {{-1919, 0}, 959, 1080, {-1919, 0, -960, 1080}}},
           {{-1919, 0, 0, 1080}, false, {{-960, 0}, 960, 1080, {-960, 0, 0, 1080}}},
           // A taskbar at the top, and a monitor above the primary one.
           {{0, 40, 1280, 800}, false, {{640, 40}, 640, 760, {640, 40, 1280, 800}}},
           {{0, -1080, 1920, -40}, true, {{0, -1080}, 960, 1040, {0, -1080, 960, -40}}},
       }) {
    EXPECT_EQ(snap_placement(c.work, c.left), c.place)
        << c.work.left << ".." << c.work.right << (c.left ? " left" : " right");
  }
}

TEST_F(WindowActionsTest, SnapsAreAsyncCallsVerifiedOnceTheyLand) {
  auto left = perform(A, Action::snap_left);
  ASSERT_TRUE(left.has_value()) << left.error().text;
  EXPECT_EQ(*left, (Rect{0, 0, 960, 1080}));
  EXPECT_EQ(desktop.position_calls(),
            (std::vector<PositionCall>{{A, {0, 0}, 960, 1080, SNAP_FLAGS}}));
  EXPECT_FALSE(window_effect_visible(desktop, Action::snap_left, A, *left))
      << "the call has not landed yet";
  EXPECT_TRUE(shows_within_deadline(clock, desktop, Action::snap_left, A, *left));
  EXPECT_GE(clock.elapsed(), 15ms);

  EXPECT_TRUE(performed_and_seen(A, Action::snap_right));
  EXPECT_EQ(desktop.window(A).rect, (Rect{960, 0, 1920, 1080}));
  EXPECT_TRUE(desktop.show_calls().empty()) << "snaps never show or hide";
}

TEST_F(WindowActionsTest, AFrameWithinTwoPixelsVerifiesAndThreeNever) {
  struct Case {
    Rect offset;
    bool verifies;
  };
  for (const Case& c : std::vector<Case>{
           {{2, 2, 2, 2}, true},
           {{-2, -2, -2, -2}, true},
           {{-2, 2, 2, -2}, true},
           {{3, 0, 0, 0}, false},
           {{0, -3, 0, 0}, false},
           {{0, 0, 3, 0}, false},
           {{0, 0, 0, -3}, false},
       }) {
    desktop.window(A).rect = A_NORMAL;
    desktop.window(A).landing_offset = c.offset;
    auto expected = perform(A, Action::snap_left);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(shows_within_deadline(clock, desktop, Action::snap_left, A, *expected), c.verifies)
        << c.offset.left << " " << c.offset.top << " " << c.offset.right << " " << c.offset.bottom;
  }
}

TEST_F(WindowActionsTest, RefusalsBeforeAnyCall) {
  struct Case {
    std::string_view what;
    std::function<void(FakeDesktop&)> setup;
    Action action;
    StepFailure failure;
  };
  const StepFailure resizable{Outcome::blocked, RESTORE_RESIZABLE_FIRST};
  const StepFailure unsupported{Outcome::blocked, NOT_SUPPORTED};
  const StepFailure no_placement{Outcome::blocked, PLACEMENT_UNAVAILABLE};
  for (const Case& c : std::vector<Case>{
           {"snap without a sizing frame",
            [](FakeDesktop& d) { d.window(A).style &= ~WS_THICKFRAME_BIT; }, Action::snap_left,
            resizable},
           {"snap of a maximized window", [](FakeDesktop& d) { d.window(A).zoomed = true; },
            Action::snap_right, resizable},
           {"snap without monitor information",
            [](FakeDesktop& d) { d.window(A).work_area.reset(); },
            Action::snap_left,
            {Outcome::blocked, MONITOR_UNAVAILABLE}},
           {"maximize without a maximize box",
            [](FakeDesktop& d) { d.window(A).style &= ~WS_MAXIMIZEBOX_BIT; }, Action::maximize,
            unsupported},
           {"maximize with an unreadable placement",
            [](FakeDesktop& d) { d.window(A).normal.reset(); }, Action::maximize, no_placement},
           {"restore of a restored window",
            [](FakeDesktop&) {},
            Action::restore,
            {Outcome::blocked, ALREADY_RESTORED}},
           {"restore with an unreadable placement",
            [](FakeDesktop& d) {
              d.window(A).zoomed = true;
              d.window(A).normal.reset();
            },
            Action::restore, no_placement},
           {"minimize without a minimize box",
            [](FakeDesktop& d) { d.window(A).style &= ~WS_MINIMIZEBOX_BIT; }, Action::minimize,
            unsupported},
           {"not a window action",
            [](FakeDesktop&) {},
            Action::next_tab,
            {Outcome::failed, WINDOWS_REFUSED}},
       }) {
    FakeClock clock;
    FakeDesktop desktop(clock);
    desktop.window(A) = window_in_work_area(false);
    desktop.window(A).pid = 40;
    desktop.set_foreground(A);
    c.setup(desktop);
    StopFlags flags;
    flags.stop_controls_active.set();
    const PlacementMemory other{B, 50, 1050, B_NORMAL};
    std::optional<PlacementMemory> memory = other;
    const TargetWindow target = target_of(A, 40, 1040);
    auto result = perform_window_action(desktop, flags, target, c.action, memory);
    ASSERT_FALSE(result.has_value()) << c.what;
    EXPECT_EQ(result.error(), c.failure) << c.what;
    EXPECT_TRUE(desktop.position_calls().empty() && desktop.show_calls().empty()) << c.what;
    EXPECT_EQ(memory, other) << c.what << ": the memory is untouched";
  }
}

TEST_F(WindowActionsTest, LastMomentChecks) {
  struct Case {
    std::string_view what;
    std::function<void(StopFlags&, FakeDesktop&)> setup;
    StepFailure failure;
  };
  const StepFailure stopped{Outcome::cancelled, STOPPED_BY_USER};
  const std::vector<Case> cases = {
      {"stop requested", [](StopFlags& f, FakeDesktop&) { f.stop_requested.set(); }, stopped},
      {"paused", [](StopFlags& f, FakeDesktop&) { f.paused.set(); }, stopped},
      {"stop controls gone", [](StopFlags& f, FakeDesktop&) { f.stop_controls_active.clear(); },
       stopped},
      {"another window in front",
       [](StopFlags&, FakeDesktop& d) { d.set_foreground(B); },
       {Outcome::blocked, FOCUS_CHANGED}},
      {"a stop outranks the lost focus",
       [](StopFlags& f, FakeDesktop& d) {
         f.stop_requested.set();
         d.set_foreground(0);
       },
       stopped},
      {"the call is refused",
       [](StopFlags&, FakeDesktop& d) { d.window(A).accepts_calls = false; },
       {Outcome::failed, WINDOWS_REFUSED}},
  };
  for (Action action : {Action::snap_left, Action::snap_right, Action::maximize, Action::restore,
                        Action::minimize}) {
    for (const Case& c : cases) {
      FakeClock clock;
      FakeDesktop desktop(clock);
      desktop.window(A) = window_in_work_area(action == Action::restore);
      desktop.set_foreground(A);
      StopFlags flags;
      flags.stop_controls_active.set();
      c.setup(flags, desktop);
      std::optional<PlacementMemory> memory;
      const TargetWindow target = target_of(A, 0, 0);
      auto result = perform_window_action(desktop, flags, target, action, memory);
      ASSERT_FALSE(result.has_value()) << c.what;
      EXPECT_EQ(result.error(), c.failure) << action_name_view(action) << ": " << c.what;
      const std::size_t calls = desktop.position_calls().size() + desktop.show_calls().size();
      EXPECT_EQ(calls, c.failure.outcome == Outcome::failed ? 1u : 0u)
          << action_name_view(action) << ": " << c.what;
    }
  }
}

TEST_F(WindowActionsTest, RestoreAfterOurOwnMaximizeExpectsTheRememberedPosition) {
  ASSERT_TRUE(performed_and_seen(A, Action::maximize));
  EXPECT_EQ(placement, (PlacementMemory{A, 40, 1040, A_NORMAL}));
  // What the system reports as the normal position of a maximized window cannot be trusted.
  desktop.window(A).normal = WORK;
  auto restore = perform(A, Action::restore);
  ASSERT_TRUE(restore.has_value());
  EXPECT_EQ(*restore, A_NORMAL);
  EXPECT_FALSE(placement.has_value()) << "a restore takes the memory";
  EXPECT_EQ(desktop.show_calls(),
            (std::vector<ShowCall>{{A, ShowCommand::show_maximized}, {A, ShowCommand::restore}}));
}

TEST_F(WindowActionsTest, MaximizingAMaximizedWindowKeepsTheMemory) {
  ASSERT_TRUE(performed_and_seen(B, Action::maximize));
  desktop.window(A).zoomed = true;
  auto again = perform(A, Action::maximize);
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(window_effect_visible(desktop, Action::maximize, A, *again)) << "verifies at once";
  EXPECT_EQ(desktop.show_calls().back(), (ShowCall{A, ShowCommand::show_maximized}))
      << "the call is still made";
  EXPECT_EQ(placement, (PlacementMemory{B, 50, 1050, B_NORMAL}));
}

TEST_F(WindowActionsTest, TheMemoryHoldsOneWindowAndGoesWithTheNextRestore) {
  ASSERT_TRUE(performed_and_seen(A, Action::maximize));
  ASSERT_TRUE(performed_and_seen(B, Action::maximize));
  desktop.window(A).normal = Rect{1, 2, 3, 4};
  desktop.window(B).normal = Rect{5, 6, 7, 8};
  // Restoring A finds B's memory: A's own normal position is expected, and B's memory is gone.
  auto a = perform(A, Action::restore);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(*a, (Rect{1, 2, 3, 4}));
  EXPECT_FALSE(placement.has_value());
  auto b = perform(B, Action::restore);
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(*b, (Rect{5, 6, 7, 8}));
}

TEST_F(WindowActionsTest, AReusedProcessIdDoesNotGetTheMemory) {
  ASSERT_TRUE(performed_and_seen(A, Action::maximize));
  desktop.window(A).normal = Rect{1, 2, 3, 4};
  targets[A].process_created += 1;
  auto restore = perform(A, Action::restore);
  ASSERT_TRUE(restore.has_value());
  EXPECT_EQ(*restore, (Rect{1, 2, 3, 4}));
}

TEST_F(WindowActionsTest, MemoryIsSetAndTakenEvenWhenTheStepIsRefusedAtTheLastMoment) {
  flags.paused.set();
  EXPECT_EQ(perform(A, Action::maximize).error().outcome, Outcome::cancelled);
  EXPECT_EQ(placement, (PlacementMemory{A, 40, 1040, A_NORMAL}));
  desktop.window(A).zoomed = true;
  EXPECT_EQ(perform(A, Action::restore).error().outcome, Outcome::cancelled);
  EXPECT_FALSE(placement.has_value());
}

TEST_F(WindowActionsTest, RestoreVerifiesOnlyOnceTheWindowIsNoLongerMaximized) {
  ASSERT_TRUE(performed_and_seen(A, Action::maximize));
  auto restore = perform(A, Action::restore);
  ASSERT_TRUE(restore.has_value());
  EXPECT_FALSE(window_effect_visible(desktop, Action::restore, A, *restore))
      << "still zoomed: the normal position alone proves nothing";
  EXPECT_TRUE(shows_within_deadline(clock, desktop, Action::restore, A, *restore));
  desktop.window(A).normal.reset();
  EXPECT_FALSE(window_effect_visible(desktop, Action::restore, A, *restore));
  desktop.window(A).rect.reset();
  EXPECT_FALSE(window_effect_visible(desktop, Action::snap_left, A, *restore));
}

TEST_F(WindowActionsTest, MinimizeIsOneCallWithNoRectangle) {
  auto minimize = perform(A, Action::minimize);
  ASSERT_TRUE(minimize.has_value());
  EXPECT_FALSE(minimize->has_value());
  EXPECT_EQ(desktop.show_calls(), (std::vector<ShowCall>{{A, ShowCommand::minimize}}));
  clock.sleep(15ms);
  EXPECT_TRUE(desktop.is_iconic(A));
}

}  // namespace
}  // namespace pm
