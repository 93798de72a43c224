// The window actions against Wine's Notepad: each call is made for real and its effect awaited
// the way the rule run awaits it. What this system reports is tested as it reports it: the
// normal position of a maximized window read from another process is the maximized rectangle,
// so only a restore after our own maximize verifies; a minimized window stays in the
// foreground. Odd work areas, monitors left of the primary one and near misses are tested over
// the scripted desktop.
#include "windows/win32.h"

#include "execute/run/window_actions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <expected>
#include <optional>
#include <string>

#include "execute/stop/stop_flags.h"
#include "execute/target/target_window.h"
#include "windows/execute/win32_desktop.h"
#include "windows/support/real_windows.h"

namespace pm::win {
namespace {

using test::bring_to_front;
using test::handle_of;
using test::TestProcess;
using test::wait_until;

std::string describe(const std::optional<Rect>& r) {
  if (!r) return "none";
  return "(" + std::to_string(r->left) + "," + std::to_string(r->top) + ")-(" +
         std::to_string(r->right) + "," + std::to_string(r->bottom) + ")";
}

class NotepadActions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(notepad) << notepad.error();
    window = notepad->wait_for_window(L"Notepad");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(bring_to_front(window));
    flags.stop_controls_active.set();
    auto built = build_exclusions({});
    ASSERT_TRUE(built.has_value());
    auto captured = capture_target(desktop, handle_of(window), *built);
    ASSERT_TRUE(captured.has_value()) << captured.error();
    target = *captured;
  }

  // Performs the action on the foreground Notepad and polls until its effect shows.
  ::testing::AssertionResult performed_and_seen(Action action) {
    if (!bring_to_front(window)) return ::testing::AssertionFailure() << "no foreground";
    auto done = perform_window_action(desktop, flags, target, action, placement);
    if (!done) return ::testing::AssertionFailure() << done.error().text;
    expected = *done;
    const bool seen = wait_until([&] {
      return action == Action::minimize
                 ? desktop.is_iconic(target.hwnd)
                 : window_effect_visible(desktop, action, target.hwnd, expected);
    });
    if (!seen) return ::testing::AssertionFailure() << action_name_view(action) << " not seen";
    return ::testing::AssertionSuccess();
  }

  std::expected<TestProcess, std::string> notepad = TestProcess::start(L"notepad.exe");
  HWND window = nullptr;
  const Desktop& desktop = win32_desktop();
  StopFlags flags;
  TargetWindow target;
  std::optional<PlacementMemory> placement;
  std::optional<Rect> expected;
};

TEST_F(NotepadActions, SnapsFillHalvesOfTheWorkArea) {
  const std::optional<Rect> work = desktop.work_area(target.hwnd);
  ASSERT_TRUE(work.has_value());
  ASSERT_TRUE(performed_and_seen(Action::snap_left));
  EXPECT_EQ(expected, snap_placement(*work, true).expected);
  ASSERT_TRUE(performed_and_seen(Action::snap_right));
  EXPECT_EQ(expected, snap_placement(*work, false).expected);
  auto rect = desktop.window_rect(target.hwnd);
  ASSERT_TRUE(rect.has_value());
  EXPECT_EQ(rect->right, work->right);
  EXPECT_TRUE(confirm_target(desktop, target, false, true).has_value())
      << "a snap keeps the target what it was";
}

TEST_F(NotepadActions, RestoreAfterOurOwnMaximizeVerifies) {
  ASSERT_TRUE(performed_and_seen(Action::snap_left));
  const Rect left = *expected;
  ASSERT_TRUE(performed_and_seen(Action::maximize));
  ASSERT_TRUE(placement.has_value());
  EXPECT_EQ(placement->normal_rect, left);
  EXPECT_EQ(perform_window_action(desktop, flags, target, Action::snap_left, placement).error(),
            (StepFailure{Outcome::blocked, RESTORE_RESIZABLE_FIRST}));
  ASSERT_TRUE(performed_and_seen(Action::restore));
  EXPECT_EQ(expected, left);
  EXPECT_FALSE(placement.has_value());
}

TEST_F(NotepadActions, RestoreWithoutTheMemoryExpectsWhatTheSystemReports) {
  ASSERT_TRUE(performed_and_seen(Action::snap_left));
  const Rect left = *expected;
  ShowWindow(window, SW_MAXIMIZE);
  ASSERT_TRUE(wait_until([&] { return IsZoomed(window) != 0; }));
  const std::optional<Rect> reported = desktop.normal_position(target.hwnd);
  ASSERT_TRUE(reported.has_value());
  const std::optional<Rect> maximized = desktop.window_rect(target.hwnd);
  ASSERT_TRUE(bring_to_front(window));
  auto restore = perform_window_action(desktop, flags, target, Action::restore, placement);
  ASSERT_TRUE(restore.has_value()) << restore.error().text;
  EXPECT_EQ(*restore, reported);
  // The restore has landed once the window is back where the snap put it.
  ASSERT_TRUE(wait_until([&] {
    const auto now = desktop.window_rect(target.hwnd);
    return IsZoomed(window) == 0 && now && rect_within_tolerance(*now, left);
  })) << describe(desktop.window_rect(target.hwnd))
      << " after restore, normal " << describe(desktop.normal_position(target.hwnd))
      << ", reported " << describe(reported) << ", left " << describe(left);
  std::printf("normal position read while maximized: %s (maximized %s, restored %s)\n",
              describe(reported).c_str(), describe(maximized).c_str(), describe(left).c_str());
  if (*reported == left) {
    EXPECT_TRUE(window_effect_visible(desktop, Action::restore, target.hwnd, *restore));
  } else {
    // This system reported the maximized rectangle as the normal position: the restore cannot
    // be verified without the memory.
    EXPECT_EQ(reported, maximized);
    EXPECT_FALSE(window_effect_visible(desktop, Action::restore, target.hwnd, *restore))
        << "normal " << describe(desktop.normal_position(target.hwnd)) << ", reported "
        << describe(reported);
  }
}

TEST_F(NotepadActions, MaximizeOfAMaximizedWindowVerifiesAtOnce) {
  ASSERT_TRUE(performed_and_seen(Action::maximize));
  const std::optional<PlacementMemory> first = placement;
  ASSERT_TRUE(performed_and_seen(Action::maximize));
  EXPECT_EQ(placement, first);
}

TEST_F(NotepadActions, MinimizeMakesTheWindowIconic) {
  ASSERT_TRUE(performed_and_seen(Action::minimize));
  EXPECT_FALSE(expected.has_value());
  // This system leaves the minimized window in the foreground; an iconic window is no target.
  EXPECT_EQ(desktop.foreground_window(), target.hwnd);
  EXPECT_EQ(confirm_target(desktop, target, false, false).error(), SELECT_ACTIVE_WINDOW);
  EXPECT_EQ(perform_window_action(desktop, flags, target, Action::restore, placement).error(),
            (StepFailure{Outcome::blocked, ALREADY_RESTORED}));
}

TEST_F(NotepadActions, LastMomentChecksSendNothing) {
  const std::optional<Rect> before = desktop.window_rect(target.hwnd);
  flags.stop_requested.set();
  EXPECT_EQ(perform_window_action(desktop, flags, target, Action::snap_left, placement).error(),
            (StepFailure{Outcome::cancelled, STOPPED_BY_USER}));
  flags.stop_requested.clear();
  test::OwnWindow own;
  ASSERT_TRUE(bring_to_front(own.hwnd()));
  EXPECT_EQ(perform_window_action(desktop, flags, target, Action::snap_left, placement).error(),
            (StepFailure{Outcome::blocked, FOCUS_CHANGED}));
  EXPECT_EQ(desktop.window_rect(target.hwnd), before);
}

}  // namespace
}  // namespace pm::win
