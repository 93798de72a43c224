// The dispatch of a rule over a scripted shell and desktop: every refusal in the order the
// checks run, what each leaves of the flags, and the Run job that a dispatch that passes sends.
#include "shell/dispatch/dispatch_rule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/fake_clock.h"
#include "execute/fake_desktop.h"
#include "execute/fake_notepad.h"
#include "execute/run/begin_command.h"
#include "shell/dispatch/dispatch_checks.h"
#include "shell/fake_shell.h"
#include "shell/palette/palette_refresh.h"

namespace pm {
namespace {

using test::FakeClock;
using test::FakeDesktop;
using testing::FakeShell;
using testing::Shown;

using test::NOTEPAD;
using test::NOTEPAD_PID;

// Not the captured target, so finding it in the foreground counts as a change of focus.
constexpr WindowHandle OTHER = 0x200;

// Rules: 0 maximize, 1 a browser rule, 2 and 3 share a pattern, 4 snap left.
constexpr std::string_view BOOK = R"(version: 1
rules:
  - {id: max, trigger: {exact: maximize}, action: maximize, shortcut: Ctrl+Alt+M}
  - {id: tab, trigger: {exact: next tab}, when: {app: msedge.exe}, action: next_tab}
  - {id: alpha, trigger: {exact: alpha, regex: "go .*"}, action: restore}
  - {id: beta, trigger: {exact: beta, regex: "go .*"}, action: minimize}
  - {id: left, trigger: {exact: snap left}, action: snap_left}
)";

// A world in which a shortcut for rule 0 passes every check: Notepad as the target, a readable
// cursor, active stop controls and a loaded rulebook. A case's setup then only has to spoil what
// it tests.
struct Scene {
  Scene() {
    (void)test::show_notepad(desktop);
    desktop.window(OTHER).class_name = "Other";
    // A start records this position in the flags, and check() reads 10 and 20 back.
    desktop.set_cursor(Point{10, 20});
    flags.stop_controls_active.set();
    flags.stop_requested.set();  // a leftover of the last run, cleared by a start
    auto book = load_rulebook(std::string(BOOK));
    EXPECT_TRUE(book.has_value()) << (book ? "" : book.error());
    // A failed load leaves a null rulebook after the expectation above has reported it.
    ui.rulebook = book.value_or(nullptr);
  }

  // The palette open over Notepad, in the foreground, its rows built for an empty text.
  void open_palette() {
    // The target is captured before the palette takes the foreground, as the palette acts on the
    // window it was opened over.
    auto target = capture_target(desktop, NOTEPAD, ui.rulebook->compiled.exclusions);
    ASSERT_TRUE(target.has_value()) << target.error();
    ui.target = *target;
    shell.visible = true;
    refresh_palette(ui, shell, flags);
    // Forgets the refresh made here, so a test counts only those that the dispatch causes.
    shell.refreshes = 0;
    // A palette that is visible but not in the foreground dispatches nothing, so both must be set.
    desktop.set_foreground(shell.palette);
    // Stands in for the system giving the foreground back when the palette hides. A case that
    // replaces this hook must do so after open_palette().
    shell.on_close = [this] { desktop.set_foreground(NOTEPAD); };
  }

  // Selects the row that lists `rule`.
  void select(std::size_t rule) {
    // Looks the row up by its rule, so the cases don't depend on the order in which the
    // suggestions list them.
    const auto row = std::ranges::find(ui.row_rules, rule);
    ASSERT_NE(row, ui.row_rules.end()) << "rule " << rule << " is not listed";
    shell.selection = static_cast<int>(row - ui.row_rules.begin());
  }

  // For a palette dispatch the rule argument should have no effect, as the rule comes from the
  // selection or the text.
  void dispatch(TriggerKind trigger, std::size_t rule = 0) {
    dispatch_rule(ui, {shell, desktop, flags}, trigger, rule, DISPATCHED_AT);
  }

  // A constant time, so the job's dispatched_at can be compared exactly.
  static constexpr Clock::TimePoint DISPATCHED_AT{std::chrono::seconds(5)};
  // Members are built in this order, and the desktop takes the clock, so the clock must stay
  // first.
  FakeClock clock;
  FakeDesktop desktop{clock};
  FakeShell shell;
  StopFlags flags;
  UiState ui;
};

// The text is set only when typed text was routed. A shortcut or a selected row names its rule
// directly and leaves it empty.
struct SentRun {
  std::size_t rule = 0;
  std::optional<std::string> text;
};

struct Case {
  std::string_view name;
  std::function<void(Scene&)> setup;
  TriggerKind trigger = TriggerKind::Shortcut;
  std::size_t rule = 0;
  std::vector<Shown> statuses;  // every refusal is urgent
  std::optional<SentRun> sent;
  // Not the same as a job being sent: a case that sets command_running beforehand expects a
  // refusal to leave it set.
  bool running_after = false;
};

// Runs one case in a fresh Scene and compares statuses, flags and the job, so no case sees what
// another left behind.
void check(const Case& c) {
  SCOPED_TRACE(c.name);
  Scene s;
  c.setup(s);
  // Read after the setup, which may itself have set the flags.
  const bool paused_before = s.flags.paused.is_set();
  const bool stop_before = s.flags.stop_requested.is_set();
  s.dispatch(c.trigger, c.rule);
  EXPECT_EQ(s.shell.statuses, c.statuses);
  EXPECT_EQ(s.flags.command_running.is_set(), c.running_after);
  if (!c.sent) {
    EXPECT_TRUE(s.shell.jobs.empty());
    // A refusal before the start writes nothing; one after it only takes the start back.
    EXPECT_EQ(s.flags.paused.is_set(), paused_before);
    // The focus check comes after the start, which has already cleared stop_requested, so the flag
    // is not compared for that refusal. All others must leave the Scene's leftover set.
    if (s.shell.statuses.empty() || s.shell.statuses.front().text != DISPATCH_FOCUS_CHANGED) {
      EXPECT_EQ(s.flags.stop_requested.is_set(), stop_before);
    }
    return;
  }
  ASSERT_EQ(s.shell.jobs.size(), 1U);
  // get_if gives null when the job is of another kind, which the next assertion turns into a
  // failure instead of a bad read.
  const auto* run = std::get_if<RunJob>(&s.shell.jobs.front());
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->rule_index, c.sent->rule);
  EXPECT_EQ(run->text, c.sent->text);
  EXPECT_EQ(run->trigger, c.trigger);
  EXPECT_EQ(run->dispatched_at, Scene::DISPATCHED_AT);
  EXPECT_EQ(run->rulebook, s.ui.rulebook);
  EXPECT_EQ(run->target.hwnd, NOTEPAD);
  EXPECT_EQ(run->target.app, AppKind::Notepad);
  // The Scene set this flag, so finding it clear shows that the start reset it.
  EXPECT_FALSE(s.flags.stop_requested.is_set());
  EXPECT_EQ(s.flags.start_cursor_x.load(), 10);
  EXPECT_EQ(s.flags.start_cursor_y.load(), 20);
}

Shown urgent(std::string_view text) { return {std::string(text), true}; }

// Some cases break two conditions at once, and the one status they expect shows which check runs
// first. The cursor hooks change the foreground in the middle of a dispatch, after the target was
// captured and before the focus is checked again.
TEST(DispatchRule, ShortcutChecksInOrder) {
  const auto nothing = [](Scene&) {};
  for (const Case& c : std::vector<Case>{
           {"passes and sends the rule without text",
            nothing,
            TriggerKind::Shortcut,
            0,
            {},
            SentRun{0, std::nullopt},
            true},
           {"paused comes first, before a running command",
            [](Scene& s) {
              // Both flags would refuse, and only the paused message may appear. command_running
              // stays set because it belongs to another run.
              s.flags.paused.set();
              s.flags.command_running.set();
            },
            TriggerKind::Shortcut,
            0,
            {urgent(DISPATCH_PAUSED)},
            std::nullopt,
            true},
           {"the palette open: nothing at all",
            [](Scene& s) { s.shell.visible = true; },
            TriggerKind::Shortcut,
            0,
            {},
            std::nullopt,
            false},
           {"no foreground window: the capture's refusal",
            [](Scene& s) { s.desktop.set_foreground(0); },
            TriggerKind::Shortcut,
            0,
            {urgent(SELECT_ACTIVE_WINDOW)},
            std::nullopt,
            false},
           {"a browser rule over Notepad, before any flag",
            [](Scene& s) { s.flags.command_running.set(); },
            TriggerKind::Shortcut,
            1,
            {urgent(DISPATCH_RULE_UNAVAILABLE)},
            std::nullopt,
            true},
           {"a rule index past the rulebook",
            nothing,
            TriggerKind::Shortcut,
            5,
            {urgent(DISPATCH_RULE_UNAVAILABLE)},
            std::nullopt,
            false},
           {"a command running",
            [](Scene& s) { s.flags.command_running.set(); },
            TriggerKind::Shortcut,
            0,
            {urgent(COMMAND_ALREADY_RUNNING)},
            std::nullopt,
            true},
           {"no stop controls",
            [](Scene& s) { s.flags.stop_controls_active.clear(); },
            TriggerKind::Shortcut,
            0,
            {urgent(STOP_CONTROLS_UNAVAILABLE)},
            std::nullopt,
            false},
           {"no cursor position",
            [](Scene& s) { s.desktop.set_cursor(std::nullopt); },
            TriggerKind::Shortcut,
            0,
            {urgent(DESKTOP_UNAVAILABLE)},
            std::nullopt,
            false},
           {"another window took the foreground after the capture: the start is taken back",
            [](Scene& s) { s.desktop.on_cursor_read([&s] { s.desktop.set_foreground(OTHER); }); },
            TriggerKind::Shortcut,
            0,
            {urgent(DISPATCH_FOCUS_CHANGED)},
            std::nullopt,
            false},
           {"no window in the foreground after the capture: a shortcut does not wait for it",
            [](Scene& s) { s.desktop.on_cursor_read([&s] { s.desktop.set_foreground(0); }); },
            TriggerKind::Shortcut,
            0,
            {urgent(DISPATCH_FOCUS_CHANGED)},
            std::nullopt,
            false},
       }) {
    check(c);
  }
}

// The rule passed in is a decoy: the first case passes 99 and the second 0, and both must send
// rule 4.
TEST(DispatchRule, PaletteChecksInOrder) {
  for (const Case& c : std::vector<Case>{
           {"no selection routes the typed text",
            [](Scene& s) {
              // The query equals the text, as after an edit change that was already handled, so
              // the rows are not stale.
              s.open_palette();
              s.shell.text = "snap left";
              s.ui.query = "snap left";
            },
            TriggerKind::Palette,
            99,
            {},
            SentRun{4, "snap left"},
            true},
           {"the selected row gives the rule without text",
            [](Scene& s) {
              s.open_palette();
              s.select(4);
            },
            TriggerKind::Palette,
            0,
            {},
            SentRun{4, std::nullopt},
            true},
           {"a selection past the rows routes instead",
            [](Scene& s) {
              // The first index past the rows counts as no selection. The text is empty and routes
              // to nothing, so the dispatch ends without a job or a status.
              s.open_palette();
              s.shell.selection = static_cast<int>(s.ui.row_rules.size());
            },
            TriggerKind::Palette,
            0,
            {},
            std::nullopt,
            false},
           {"paused",
            [](Scene& s) {
              s.open_palette();
              s.flags.paused.set();
            },
            TriggerKind::Palette,
            0,
            {urgent(DISPATCH_PAUSED)},
            std::nullopt,
            false},
           {"the palette not in the foreground: nothing",
            [](Scene& s) {
              // The palette stays visible while Notepad is in front, so the keystroke is not taken
              // as meant for the palette.
              s.open_palette();
              s.desktop.set_foreground(NOTEPAD);
            },
            TriggerKind::Palette,
            0,
            {},
            std::nullopt,
            false},
           {"no target",
            [](Scene& s) {
              s.open_palette();
              s.ui.target.reset();
            },
            TriggerKind::Palette,
            0,
            {urgent(DISPATCH_NO_TARGET)},
            std::nullopt,
            false},
           {"an ambiguous text: silent",
            [](Scene& s) {
              // "go home" fits the pattern "go .*" of both rule 2 and rule 3, so no single rule
              // can be chosen.
              s.open_palette();
              s.shell.text = s.ui.query = "go home";
            },
            TriggerKind::Palette,
            0,
            {},
            std::nullopt,
            false},
           {"a wrong-app text: silent",
            [](Scene& s) {
              // This is the exact phrase of rule 1, which is bound to Edge, while the target is
              // Notepad.
              s.open_palette();
              s.shell.text = s.ui.query = "next tab";
            },
            TriggerKind::Palette,
            0,
            {},
            std::nullopt,
            false},
           {"a selected browser rule over Notepad",
            [](Scene& s) {
              // The row is planted by hand, as a list built for Notepad would not offer rule 1.
              // The rule must still be checked against the target when it is dispatched.
              s.open_palette();
              s.ui.row_rules = {1};
              s.shell.selection = 0;
            },
            TriggerKind::Palette,
            0,
            {urgent(DISPATCH_RULE_UNAVAILABLE)},
            std::nullopt,
            false},
           {"another window took the foreground",
            [](Scene& s) {
              // Replaces the hook that open_palette() installed, so hiding the palette brings up a
              // window that is not the target.
              s.open_palette();
              s.select(0);
              s.shell.on_close = [&s] { s.desktop.set_foreground(OTHER); };
            },
            TriggerKind::Palette,
            0,
            {urgent(DISPATCH_FOCUS_CHANGED)},
            std::nullopt,
            false},
           {"no foreground yet still runs",
            [](Scene& s) {
              // The same empty foreground refuses a shortcut. After the palette hides, the system
              // may not have activated the target yet, so here it is let through.
              s.open_palette();
              s.select(0);
              s.shell.on_close = [&s] { s.desktop.set_foreground(0); };
            },
            TriggerKind::Palette,
            0,
            {},
            SentRun{0, std::nullopt},
            true},
           {"the palette still in front still runs",
            [](Scene& s) {
              // Hiding changes nothing on the desktop, so the palette's own window is still the
              // foreground one when the focus is checked.
              s.open_palette();
              s.select(0);
              s.shell.on_close = [] {};
            },
            TriggerKind::Palette,
            0,
            {},
            SentRun{0, std::nullopt},
            true},
       }) {
    check(c);
  }
}

TEST(DispatchRule, TypedBeforeTheEditChangeRefreshesFirstAndRoutesTheText) {
  Scene s;
  s.open_palette();
  s.shell.selection = 0;  // a row of the old text, cleared by the refresh
  s.shell.text = "maximize";
  s.dispatch(TriggerKind::Palette);
  // The text differs from the empty query, which marks the rows as stale and causes this one
  // refresh.
  EXPECT_EQ(s.shell.refreshes, 1U);
  EXPECT_EQ(s.ui.row_rules, std::vector<std::size_t>{0}) << "the rows of the typed text";
  EXPECT_TRUE(s.ui.query.empty()) << "closing the palette empties the query";
  ASSERT_EQ(s.shell.jobs.size(), 1U);
  const auto& run = std::get<RunJob>(s.shell.jobs.front());
  EXPECT_EQ(run.rule_index, 0U);
  // Hiding the palette clears the edit box in the fake shell, so the text must have been taken
  // before the palette closed.
  EXPECT_EQ(run.text, "maximize");
  // Closed with the foreground handed back to the unchanged target.
  EXPECT_EQ(s.shell.hidings, std::vector<WindowHandle>{NOTEPAD});
  // The target belongs to one opening of the palette and is dropped when it closes.
  EXPECT_FALSE(s.ui.target.has_value());
}

TEST(DispatchRule, AnUnroutedTextRefreshesAndLeavesThePaletteOpen) {
  Scene s;
  s.open_palette();
  // Text and query agree, so the refresh counted below comes from the failed routing and not from
  // stale rows.
  s.shell.text = s.ui.query = "nonsense";
  s.dispatch(TriggerKind::Palette);
  EXPECT_EQ(s.shell.refreshes, 1U);
  // With no hiding recorded, the typed text is still there to be corrected.
  EXPECT_TRUE(s.shell.hidings.empty());
  EXPECT_TRUE(s.shell.visible);
  EXPECT_TRUE(s.shell.statuses.empty());
  EXPECT_FALSE(s.flags.command_running.is_set());
}

TEST(DispatchRule, AnEndedExecutorPausesCommands) {
  for (const TriggerKind trigger : {TriggerKind::Shortcut, TriggerKind::Palette}) {
    Scene s;
    if (trigger == TriggerKind::Palette) {
      s.open_palette();
      s.select(0);
    }
    // The fake now refuses the job, so the dispatch fails at its last step, after the start has
    // set its flags.
    s.shell.executor_ended = true;
    s.dispatch(trigger, 0);
    EXPECT_EQ(s.shell.statuses, std::vector<Shown>{urgent(DISPATCH_EXECUTOR_UNAVAILABLE)});
    // The start is taken back, or command_running would refuse every later command as already
    // running. Pausing and the stop request remain.
    EXPECT_FALSE(s.flags.command_running.is_set());
    EXPECT_TRUE(s.flags.paused.is_set());
    EXPECT_TRUE(s.flags.stop_requested.is_set());
    // The next dispatch is refused as paused.
    s.shell.statuses.clear();
    s.dispatch(TriggerKind::Shortcut, 0);
    EXPECT_EQ(s.shell.statuses, std::vector<Shown>{urgent(DISPATCH_PAUSED)});
  }
}

}  // namespace
}  // namespace pm
