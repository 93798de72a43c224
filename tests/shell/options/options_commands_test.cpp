// The Options menu's commands over a scripted shell and desktop: what each shows, sends and
// leaves of the stop flags, and the refusals of the two capture tests, including an executor
// that has ended.
#include "shell/options/options_commands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/fake_clock.h"
#include "execute/fake_desktop.h"
#include "execute/fake_notepad.h"
#include "shell/fake_shell.h"
#include "shell/options/options_menu.h"
#include "shell/profile.h"

namespace pm {
namespace {

using test::FakeClock;
using test::FakeDesktop;
using testing::FakeShell;
using testing::Shown;
using testing::TrayShown;

constexpr std::string_view FOLDER = "/profile";
using test::NOTEPAD;
using test::NOTEPAD_PID;
// Answers the scripted shell gives to a message box, compared with what the command expects back.
constexpr int YES = 6, NO = 7, OK = 1, CANCEL = 2;
// The status shared by the tests that set executor_ended. In this file the second value is true
// for refusals and failures, and false for progress and plain notices.
const Shown EXECUTOR_GONE{"Executor unavailable. Restart Pellmoran", true};

// The numbers come back in later checks: 60 as the rate in the capture questions and jobs, 3 as
// the days in the About text, and the single rule in the loaded count.
constexpr std::string_view BOOK = R"(version: 1
capture_fps: 60
retention_days: 3
rules:
  - {id: max, trigger: {exact: maximize}, action: maximize}
)";
constexpr std::string_view EXCLUDING_BOOK = R"(version: 1
exclude: {titles: [secret]}
rules:
  - {id: max, trigger: {exact: maximize}, action: maximize}
)";

// State carries over between calls of choose within a test, because ui, flags, shell and opening
// are members. A test that needs a clean start has to reset them itself. clock stands before
// desktop because members are initialised in declaration order and desktop is built from it.
struct Options : ::testing::Test {
  FakeShell shell;
  FakeClock clock;
  FakeDesktop desktop{clock};
  StopFlags flags;
  UiState ui;
  // The point differs from the cursor set in SetUp, (10, 20), so a monitor looked up from the
  // wrong one of the two shows. No target is held until hold_target is called.
  MenuOpening opening{Point{300, 200}, std::nullopt};

  void SetUp() override {
    (void)test::show_notepad(desktop);
    desktop.set_cursor(Point{10, 20});
    flags.stop_controls_active.set();
    use(BOOK);
    ui.profile_dir = std::string(FOLDER);
    ui.palette_shortcut = *parse_key_combo("Ctrl+Space");
  }

  // A fatal assertion leaves only this function, so after a rulebook fails to load the caller goes
  // on with the previous ui.rulebook.
  void use(std::string_view text) {
    auto book = load_rulebook(std::string(text));
    ASSERT_TRUE(book.has_value()) << (book ? "" : book.error());
    ui.rulebook = *book;
  }

  // Captures under the exclusions of the rulebook in force, so call use first if a test needs
  // another book. The result goes into opening, not ui.target, as the commands get their target
  // from the opening.
  void hold_target() {
    auto target = capture_target(desktop, NOTEPAD, ui.rulebook->compiled.exclusions);
    ASSERT_TRUE(target.has_value()) << target.error();
    opening.target = *target;
  }

  void choose(std::uint32_t command) {
    run_options_command(ui, {shell, desktop, flags}, command, opening);
  }
};

TEST_F(Options, PauseAndResumeSetTheFlagsTheTrayAndTheStatus) {
  // A nonzero start makes the reset visible: the tick stays 500 through the pause and falls to 0
  // only on the resume that succeeds.
  flags.last_esc_tick = 500;
  choose(CMD_PAUSE_RESUME);
  EXPECT_TRUE(flags.paused.is_set());
  EXPECT_TRUE(flags.stop_requested.is_set());
  EXPECT_EQ(flags.last_esc_tick, 500U);

  // Resume is refused while the stopped command is still running; commands stay paused.
  flags.command_running.set();
  choose(CMD_PAUSE_RESUME);
  EXPECT_TRUE(flags.paused.is_set());

  flags.command_running.clear();
  choose(CMD_PAUSE_RESUME);
  EXPECT_FALSE(flags.paused.is_set());
  EXPECT_EQ(flags.last_esc_tick, 0U);

  // Three choices give three statuses and three tray updates. The refused resume is the second: it
  // shows Paused again instead of staying silent.
  EXPECT_EQ(shell.statuses,
            (std::vector<Shown>{{"Paused", false}, {"Paused", false}, {"Ready", false}}));
  const std::u16string paused = u"Pellmoran  |  Paused  |  Ctrl+Space";
  EXPECT_EQ(
      shell.trays,
      (std::vector<TrayShown>{
          {false, paused}, {false, paused}, {false, u"Pellmoran  |  Rules only  |  Ctrl+Space"}}));
  EXPECT_FALSE(ui.tray_paused);
}

TEST_F(Options, ClearHistoryAsksAndAnUnsentJobPauses) {
  // With NO the box appears but no job may follow, which tells a refusal from a command that never
  // asked.
  shell.answers = {NO};
  choose(CMD_CLEAR_HISTORY);
  ASSERT_EQ(shell.asked.size(), 1U);
  EXPECT_EQ(shell.asked[0].text, "Permanently delete local command history?");
  EXPECT_EQ(shell.asked[0].flags, 0x134U);
  EXPECT_TRUE(shell.jobs.empty());

  shell.answers = {YES};
  choose(CMD_CLEAR_HISTORY);
  ASSERT_EQ(shell.jobs.size(), 1U);
  // The job carries 0 days, not the 3 of the rulebook in force, so clearing does not follow the
  // retention setting.
  EXPECT_EQ(std::get<CleanHistoryJob>(shell.jobs[0]).retention_days, 0U);
  EXPECT_TRUE(shell.statuses.empty());
  EXPECT_FALSE(flags.paused.is_set());

  // The user agreed but the job could not be sent. The command then reports it and sets both
  // paused and stop_requested.
  shell.executor_ended = true;
  shell.answers = {YES};
  choose(CMD_CLEAR_HISTORY);
  EXPECT_EQ(shell.statuses, (std::vector<Shown>{EXECUTOR_GONE}));
  EXPECT_TRUE(flags.paused.is_set());
  EXPECT_TRUE(flags.stop_requested.is_set());
}

// The defaults describe a run that asks, gets OK and then shows and sends nothing, and rows name
// just their differences. The cancelled row therefore changes only the answer. The rows also fix
// the order of the checks: exclusions and a running command refuse before the box, while a pause
// refuses after it, so the paused row keeps asks true.
TEST_F(Options, MonitorCaptureTest) {
  struct Case {
    std::string_view name;
    std::string_view book = BOOK;
    bool running = false, paused = false, executor_ended = false;
    int answer = OK;
    bool asks = true;
    std::vector<Shown> statuses = {};
    bool sent = false, running_after = false, paused_after = false;
  };
  for (const Case& c : std::vector<Case>{
           {.name = "starts",
            .statuses = {{"Testing DXGI for 5 seconds. Esc to stop", false}},
            .sent = true,
            .running_after = true},
           {.name = "any exclusion refuses without a box",
            .book = EXCLUDING_BOOK,
            .asks = false,
            .statuses = {{"Screen capture disabled by exclusions", true}}},
           {.name = "a running command: silently nothing",
            .running = true,
            .asks = false,
            .running_after = true},
           {.name = "cancelled (the default button)", .answer = CANCEL},
           {.name = "paused: the gate's refusal",
            .paused = true,
            .statuses = {{"Paused. Resume from the tray", true}},
            .paused_after = true},
           {.name = "an ended executor gives the claim up and pauses",
            .executor_ended = true,
            .statuses = {{"Testing DXGI for 5 seconds. Esc to stop", false}, EXECUTOR_GONE},
            .paused_after = true},
       }) {
    // A new shell empties the recorded boxes, statuses and jobs, so counts and index 0 belong to
    // this row. The flags and ui are shared by the rows, hence the clearing below and the use
    // call, without which the excluding book would stay in force for later rows.
    FakeShell fresh;
    shell = std::move(fresh);
    flags.command_running.clear();
    flags.paused.clear();
    use(c.book);
    if (c.running) flags.command_running.set();
    if (c.paused) flags.paused.set();
    shell.executor_ended = c.executor_ended;
    // Set even for rows that expect no box; there the count of asked boxes proves that none
    // appeared.
    shell.answers = {c.answer};
    choose(CMD_TEST_MONITOR_CAPTURE);
    // Fatal because asked[0] is read next; the job count below guards jobs[0] in the same way.
    ASSERT_EQ(shell.asked.size(), c.asks ? 1U : 0U) << c.name;
    if (c.asks) {
      EXPECT_EQ(shell.asked[0].text, monitor_capture_question(60)) << c.name;
      EXPECT_EQ(shell.asked[0].flags, 0x121U) << c.name;
    }
    EXPECT_EQ(shell.statuses, c.statuses) << c.name;
    ASSERT_EQ(shell.jobs.size(), c.sent ? 1U : 0U) << c.name;
    if (c.sent) {
      const auto& job = std::get<CaptureDisplayJob>(shell.jobs[0]);
      EXPECT_EQ(job.monitor, shell.monitor) << c.name;
      EXPECT_EQ(job.fps, 60U) << c.name;
      // The monitor is looked up once, at the point where the menu opened and not at the cursor.
      EXPECT_EQ(shell.monitor_points, (std::vector<Point>{{300, 200}})) << c.name;
    }
    // True after a successful start, as the claim stays with the job that was sent. With an ended
    // executor it must be false again, or later commands would find one still running.
    EXPECT_EQ(flags.command_running.is_set(), c.running_after) << c.name;
    EXPECT_EQ(flags.paused.is_set(), c.paused_after) << c.name;
  }
}

TEST_F(Options, WindowCaptureTestUsesTheTargetCopiedAtOpening) {
  choose(CMD_TEST_WINDOW_CAPTURE);  // no target held: nothing
  EXPECT_TRUE(shell.asked.empty());

  // From here opening keeps this copy for the rest of the test, even after the window is removed
  // from the desktop.
  hold_target();
  shell.answers = {OK};
  choose(CMD_TEST_WINDOW_CAPTURE);
  ASSERT_EQ(shell.asked.size(), 1U);
  EXPECT_EQ(shell.asked[0].text, window_capture_question(60));
  EXPECT_EQ(shell.statuses, (std::vector<Shown>{{"Testing window capture. Esc to stop", false}}));
  ASSERT_EQ(shell.jobs.size(), 1U);
  const auto& job = std::get<CaptureWindowJob>(shell.jobs[0]);
  EXPECT_EQ(job.target.hwnd, NOTEPAD);
  EXPECT_EQ(job.fps, 60U);
  EXPECT_TRUE(flags.command_running.is_set());

  // The executor ended: the claim is given up, and commands pause.
  flags.command_running.clear();
  shell.executor_ended = true;
  shell.answers = {OK};
  choose(CMD_TEST_WINDOW_CAPTURE);
  EXPECT_FALSE(flags.command_running.is_set());
  EXPECT_TRUE(flags.paused.is_set());
  EXPECT_EQ(shell.statuses.back(), EXECUTOR_GONE);

  // The target closed since the palette opened: nothing happens and nothing is shown.
  flags.paused.clear();
  // The pause and the ended executor are undone first, so neither can account for the silence that
  // follows.
  shell.executor_ended = false;
  // The shell still holds the records of the earlier steps, so the last step is checked against
  // these counts rather than against empty lists.
  const std::size_t asked = shell.asked.size(), shown = shell.statuses.size();
  desktop.remove_window(NOTEPAD);
  shell.answers = {OK};
  choose(CMD_TEST_WINDOW_CAPTURE);
  EXPECT_EQ(shell.asked.size(), asked);
  EXPECT_EQ(shell.statuses.size(), shown);
  EXPECT_FALSE(flags.command_running.is_set());
}

TEST_F(Options, FilesOpenInNotepad) {
  choose(CMD_OPEN_HISTORY);
  EXPECT_EQ(shell.statuses, (std::vector<Shown>{{"No local history yet", false}}));
  EXPECT_TRUE(shell.notepad_files.empty());

  const std::string history = profile_path(FOLDER, "history.jsonl");
  shell.files[history] = "{}\n";
  choose(CMD_OPEN_HISTORY);
  // The test adds no rules file, yet its path still goes to Notepad. A missing file is reported
  // for the history alone.
  choose(CMD_EDIT_RULES);
  EXPECT_EQ(shell.notepad_files,
            (std::vector<std::string>{history, profile_path(FOLDER, RULES_FILE)}));

  shell.notepad_fails = true;
  choose(CMD_EDIT_RULES);
  EXPECT_EQ(shell.statuses.back(), (Shown{"Unable to open Notepad", true}));
}

TEST_F(Options, ReloadWaitsForACommandAndIsForcedOtherwise) {
  // Same text as the rulebook in force, so a reload that skipped unchanged files would leave no
  // last good copy to find below.
  shell.files[profile_path(FOLDER, RULES_FILE)] = std::string(BOOK);
  flags.command_running.set();
  choose(CMD_RELOAD_RULEBOOK);
  EXPECT_EQ(shell.statuses, (std::vector<Shown>{{"Wait for the current command", true}}));
  // No read at all: the refusal comes before the file is touched.
  EXPECT_TRUE(shell.reads.empty());

  // Forced: the unchanged file is applied again.
  flags.command_running.clear();
  choose(CMD_RELOAD_RULEBOOK);
  EXPECT_EQ(shell.files.at(profile_path(FOLDER, LAST_GOOD_FILE)), BOOK);
  EXPECT_EQ(shell.statuses.back(), (Shown{"Loaded 1 rules   /   Ctrl+Space", false}));
}

TEST_F(Options, BoxesAndExit) {
  choose(CMD_VIEW_LAST_ERROR);  // nothing to show
  ui.last_error = "rule 1 (max): unknown action";
  choose(CMD_VIEW_LAST_ERROR);
  choose(CMD_ABOUT);
  // Three choices but two boxes, since the first came while last_error was still empty.
  ASSERT_EQ(shell.asked.size(), 2U);
  EXPECT_EQ(shell.asked[0].text, "rule 1 (max): unknown action");
  EXPECT_EQ(shell.asked[0].flags, 0x30U);
  EXPECT_EQ(shell.asked[1].text, about_text("Ctrl+Space", 1, 3, FOLDER));
  EXPECT_EQ(shell.asked[1].flags, 0x40U);

  choose(0);  // dismissed
  EXPECT_FALSE(ui.exit);
  choose(CMD_OPEN_PALETTE);
  EXPECT_EQ(shell.openings, std::vector<WindowHandle>{NOTEPAD});
  // No target was held at the opening, so this one was captured when the palette opened, from the
  // Notepad window shown in SetUp.
  ASSERT_TRUE(ui.target.has_value());
  EXPECT_EQ(ui.target->hwnd, NOTEPAD);
  choose(CMD_EXIT);
  // Exit is just a flag in ui for this command. The two checks after it cover the whole test: none
  // of these choices sent a job or showed a status.
  EXPECT_TRUE(ui.exit);
  EXPECT_TRUE(shell.jobs.empty());
  EXPECT_TRUE(shell.statuses.empty());
}

}  // namespace
}  // namespace pm
