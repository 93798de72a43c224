// The executor thread as the desktop program starts it, with its window rules run against real
// windows: Wine's Notepad, where every window action verifies, and the fixture window that keeps
// its size, where verification runs until the test stops it. Status messages come through the
// channel, drained on the WM_EXECUTOR_STATUS posts that reach a window of the test; the router's
// worker is the product's own; each run's journal lines are compared whole.
#include "windows/win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "execute/loaded_rulebook.h"
#include "execute/run/begin_command.h"
#include "execute/run/rule_run.h"
#include "execute/run/window_actions.h"
#include "execute/run/worker_texts.h"
#include "execute/stop/stop_flags.h"
#include "windows/execute/win32_desktop.h"
#include "windows/fixtures/clamped_window.h"
#include "windows/support/child_processes.h"
#include "windows/support/executor_session.h"
#include "windows/support/journal_check.h"
#include "windows/support/real_windows.h"
#include "windows/support/test_programs.h"
#include "windows/unique_handle.h"
#include "windows/worker/spawner_win32.h"

namespace pm::win {
namespace {

using test::ExecutorSession;
using test::ExpectedStep;
using test::RunEnd;

constexpr std::string_view WINDOW_RULES = R"(version: 1
retention_days: 7
rules:
  - id: window.snap-left
    trigger: {exact: snap left}
    action: snap_left
  - id: window.snap-right
    trigger: {exact: snap right}
    action: snap_right
  - id: window.maximize
    trigger: {exact: maximize}
    action: maximize
  - id: window.restore
    trigger: {exact: restore}
    action: restore
  - id: window.minimize
    trigger: {exact: minimize}
    action: minimize
)";

enum WindowRule : std::size_t { SNAP_LEFT, SNAP_RIGHT, MAXIMIZE, RESTORE, MINIMIZE };

StatusMessage done_message(std::string_view label) { return {done_text(label), false}; }
StatusMessage urgent(std::string_view text) { return {std::string(text), true}; }

std::optional<Rect> rect_of(HWND w) {
  return win32_desktop().window_rect(reinterpret_cast<std::uintptr_t>(w));
}

bool snapped(HWND w, bool left) {
  const auto work = win32_desktop().work_area(reinterpret_cast<std::uintptr_t>(w));
  const auto now = rect_of(w);
  return work && now && rect_within_tolerance(*now, snap_placement(*work, left).expected);
}

class ExecutorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = load_rulebook(std::string(WINDOW_RULES));
    ASSERT_TRUE(loaded) << loaded.error();
    book = *loaded;
    auto started = ExecutorSession::start(product, product);
    ASSERT_TRUE(started) << started.error();
    session = std::move(*started);
    // As at start-up: the router's worker starts and takes the rulebook.
    ASSERT_TRUE(session->reload(book));
  }

  void TearDown() override {
    if (!session) return;
    const std::size_t sent = session->status().messages().size();
    EXPECT_TRUE(session->shutdown());
    // One post per message, each with wParam 0 and lParam 0, and the channel closed at the end.
    EXPECT_TRUE(session->status().wait_for_posts(sent, test::RUN_LIMIT));
    EXPECT_EQ(session->status().posts(), sent);
    EXPECT_EQ(session->status().stray_posts(), 0u);
    EXPECT_TRUE(session->status().channel_closed());
    // The router's worker has ended by the time the thread is joined.
    for (const std::wstring& child : test::running_children())
      EXPECT_NE(child, L"pellmoran.exe") << "a worker outlived the executor";
    session.reset();
  }

  // The run's one journal line, checked; its record.
  std::optional<Record> one_line(const RunEnd& end, const ExpectedStep& step) const {
    return test::one_line(end, step, book->compiled.fingerprint);
  }

  Win32Spawner product{test::pellmoran_program(), L"--worker"};
  SharedRulebook book;
  std::unique_ptr<ExecutorSession> session;
};

TEST_F(ExecutorWindowTest, EachWindowRuleRunsAgainstNotepadAndVerifies) {
  auto notepad = test::TestProcess::start(L"notepad.exe");
  ASSERT_TRUE(notepad) << notepad.error();
  const HWND window = notepad->wait_for_window(L"Notepad");
  ASSERT_NE(window, nullptr);

  std::optional<Rect> before_maximize;
  struct Case {
    WindowRule rule;
    Action action;
    TriggerKind trigger;
    // Typed text, which the router's worker must confirm.
    std::optional<std::string> text;
    std::function<bool()> effect;
  };
  const Case cases[] = {
      {SNAP_LEFT, Action::snap_left, TriggerKind::Palette, "snap left",
       [&] { return snapped(window, true); }},
      {SNAP_RIGHT, Action::snap_right, TriggerKind::Shortcut, std::nullopt,
       [&] {
         before_maximize = rect_of(window);
         return snapped(window, false);
       }},
      {MAXIMIZE, Action::maximize, TriggerKind::Shortcut, std::nullopt,
       [&] { return IsZoomed(window) != 0; }},
      // Back where the snap had put it: the placement remembered at our maximize.
      {RESTORE, Action::restore, TriggerKind::Shortcut, std::nullopt,
       [&] {
         const auto now = rect_of(window);
         return IsZoomed(window) == 0 && now && before_maximize &&
                rect_within_tolerance(*now, *before_maximize);
       }},
      {MINIMIZE, Action::minimize, TriggerKind::Shortcut, std::nullopt,
       [&] { return IsIconic(window) != 0; }},
  };
  for (const Case& c : cases) {
    const std::string_view name = action_name_view(c.action);
    SCOPED_TRACE(std::string(name));
    ASSERT_TRUE(test::bring_to_front(window));
    auto job = session->job(book, window, c.rule, c.trigger, c.text);
    ASSERT_TRUE(job) << job.error();
    auto end = session->run(std::move(*job));
    ASSERT_TRUE(end) << end.error();

    // A one-step window rule shows no progress, only its success.
    EXPECT_EQ(end->messages,
              std::vector<StatusMessage>{done_message(book->compiled.rules[c.rule].label)});
    EXPECT_FALSE(end->running_after_final) << "command_running is cleared before the final message";
    EXPECT_TRUE(c.effect()) << "the window does not show the effect of " << name;
    const auto record = one_line(
        *end, {.rule = book->compiled.rules[c.rule].id, .action = c.action, .trigger = c.trigger});
    if (record) {
      std::printf("figure: dispatch_us %llu for a %s-started %s of Notepad\n",
                  static_cast<unsigned long long>(record->dispatch_us.value_or(0)),
                  std::string(trigger_kind_name(c.trigger)).c_str(), std::string(name).c_str());
    }
  }
}

// A window action on the window that keeps its size never verifies, so the run is still
// verifying when the test raises the stop, once the window has been asked to change.
TEST_F(ExecutorWindowTest, AStopDuringVerificationEndsTheRunCancelledAfterDispatch) {
  auto fixture = test::TestProcess::start(test::fixture_command(L"clamped"));
  ASSERT_TRUE(fixture) << fixture.error();
  const HWND window = fixture->wait_for_window(L"Pellmoran.Fixture.1");
  ASSERT_NE(window, nullptr);
  UniqueHandle resize_asked(OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE,
                                       test::clamped::resize_event_name(fixture->pid()).c_str()));
  ASSERT_TRUE(resize_asked.valid());

  StopFlags& flags = process_stop_flags();
  struct Case {
    const char* stop;
    std::function<void()> raise;
    std::string_view final_text;
  };
  const Case cases[] = {
      {"Esc", [&] { flags.stop_requested.set(); }, STOPPED_BY_USER},
      {"double Esc",
       [&] {
         flags.paused.set();
         flags.stop_requested.set();
       },
       PAUSED_RESUME_FROM_TRAY},
      {"pause", [&] { flags.paused.set(); }, PAUSED_RESUME_FROM_TRAY},
      {"stop controls gone", [&] { flags.stop_controls_active.clear(); }, STOPPED_BY_USER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop);
    ASSERT_TRUE(test::bring_to_front(window));
    ResetEvent(resize_asked.get());
    auto job = session->job(book, window, SNAP_LEFT, TriggerKind::Shortcut);
    ASSERT_TRUE(job) << job.error();
    const std::optional<Rect> before = rect_of(window);
    auto pending = session->begin_run(std::move(*job));
    ASSERT_TRUE(pending) << pending.error();
    ASSERT_EQ(WaitForSingleObject(resize_asked.get(), static_cast<DWORD>(test::RUN_LIMIT.count())),
              WAIT_OBJECT_0)
        << "the snap never reached the window";
    c.raise();
    auto end = session->finish_run(*pending);
    flags.stop_requested.clear();
    flags.paused.clear();
    flags.stop_controls_active.set();
    ASSERT_TRUE(end) << end.error();

    EXPECT_EQ(end->messages, std::vector<StatusMessage>{urgent(c.final_text)});
    EXPECT_FALSE(end->running_after_final);
    const auto record = one_line(
        *end,
        {.rule = "window.snap-left", .action = Action::snap_left, .outcome = Outcome::cancelled});
    ASSERT_TRUE(record);
    const std::optional<Rect> after = rect_of(window);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(after->right - after->left, before->right - before->left) << "the size was kept";
  }
}

}  // namespace
}  // namespace pm::win
