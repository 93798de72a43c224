// Rule runs over the scripted desktop and scripted workers on a fake clock: the checks before the
// first step, the focus-return wait, the modifier wait, the chord step's refusals, acceptance and
// verification with their deadlines, the records and the final messages, each at an exact
// instant of fake time. Records and status messages are compared whole.
#include "execute/run/rule_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "audit/history.h"
#include "execute/run_scene.h"

namespace pm {
namespace {

using namespace std::chrono_literals;
using enum Action;
using test::answer;
using test::done;
using test::FakeClock;
using test::final_text;
using test::progress;
using test::Response;
using test::RunScene;
using test::silent;
using test::Status;
using Statuses = std::vector<Status>;
using Records = std::vector<Record>;
using test::EDGE;
using test::EDGE_ADDRESS_BAR;
using test::EDGE_LEFT;
using test::EDGE_LEFT_THEN_NEXT;
using test::EDGE_NEXT_TAB;
using test::EDGE_THREAD;
using test::EDGE_TWO_TABS;
using test::EXPLORER;
using test::FOLDER_BACK;
using test::NOTEPAD;
using test::NOTEPAD_EDIT;
using test::NOTEPAD_OTHER_CONTROL;
using test::NOTEPAD_THREAD;
using test::PALETTE;
using test::THIRD;
using test::WINDOW_LEFT;
using test::WINDOW_MAX;
using test::WINDOW_MIN;

constexpr TriggerKind SHORTCUT = TriggerKind::Shortcut;
constexpr TriggerKind PALETTE_RUN = TriggerKind::Palette;
// Virtual-key codes as Windows numbers them, for scripting keys that are held down. They are
// passed to hold_key in the modifier cases and in the case where Ctrl goes down during an
// observation.
constexpr std::uint16_t CTRL = 17, SHIFT = 16, RWIN = 92;

// Offsets count from the start of the run, not of the step: in a two-step rule the second record
// starts at 21 ms if the first step ended then. A second run on the same scene counts from 0
// again.
std::uint64_t us(Clock::Duration after) { return RunScene::us(after); }

// The events expected for one action, as a plain vector that compares whole with a recorded input
// call. An action for which chord_events gives nothing yields an empty vector, so use it only with
// actions that have a chord.
std::vector<KeyEvent> chord_of(Action a) {
  const auto chord = chord_events(a);
  return chord ? std::vector<KeyEvent>(chord->all().begin(), chord->all().end())
               : std::vector<KeyEvent>{};
}

// Each test gets its own scene as a base class and reaches run, records, statuses and desktop
// unqualified. The table tests build a separate RunScene for each case instead, so no clock time,
// flag or worker carries over from one row to the next.
class RuleRunTest : public ::testing::Test, protected RunScene {};

// A FILETIME counts 100 ns ticks, so 10 ticks past the Unix epoch make run number 1 and 10,000,000
// ticks make one second. Both conversions round down: E + 9,999,999 is 999,999 microseconds and
// still 0 seconds. Stamps before the epoch must give 0, since an unsigned subtraction would
// otherwise wrap to a huge number.
TEST(RunStamps, FiletimeArithmetic) {
  constexpr std::uint64_t E = UNIX_EPOCH_FILETIME;
  struct Case {
    std::uint64_t filetime;
    std::uint64_t run;
    std::uint64_t seconds;
  };
  for (const Case& c : {
           Case{0, 0, 0},
           Case{E - 1, 0, 0},
           Case{E, 0, 0},
           Case{E + 9, 0, 0},
           Case{E + 10, 1, 0},
           Case{E + 9'999'999, 999'999, 0},
           Case{E + 10'000'000, 1'000'000, 1},
           Case{RunScene::FILETIME_AT_START, RunScene::RUN_AT_START, RunScene::UNIX_SECONDS},
       }) {
    EXPECT_EQ(run_number_at(c.filetime), c.run) << c.filetime;
    EXPECT_EQ(unix_seconds_at_filetime(c.filetime), c.seconds) << c.filetime;
  }
  const auto t = FakeClock::START;
  // Part of a microsecond is dropped, not rounded: 1999 ns is 1, and 2 s plus 999 ns is exactly
  // 2,000,000.
  EXPECT_EQ(micros_between(t, t + 1999ns), 1u);
  EXPECT_EQ(micros_between(t, t + 2s + 999ns), 2'000'000u);
  EXPECT_EQ(micros_between(t, t - 1ns), 0u) << "a clock that reads earlier gives 0";
}

// Step numbers in the text start at 1, and the action is shown by its name in words, with spaces
// for the underscores. The texts are compared to the last space.
TEST(RunTexts, ProgressAndDone) {
  EXPECT_EQ(progress_text(2, 3, next_tab), "2  /  3     next tab     Esc to stop");
  EXPECT_EQ(progress_text(1, 1, find_on_page), "1  /  1     find on page     Esc to stop");
  EXPECT_EQ(done_text("two tabs"), "Done    /    two tabs");
}

TEST(RunTexts, TitleMayChangeAfterTabAndFolderMovesOnly) {
  // Going through every action code makes a newly added action count as one that may not change
  // the title until it is listed here. The distinction matters because a new title is accepted
  // after these actions and ends the run as a changed target after others.
  for (std::uint8_t code = 0; code < ACTION_COUNT; ++code) {
    const auto a = static_cast<Action>(code);
    const bool moves = a == next_tab || a == previous_tab || a == last_tab || a == parent_folder ||
                       a == go_back || a == go_forward;
    EXPECT_EQ(title_may_change(a), moves) << action_name_view(a);
  }
}

TEST_F(RuleRunTest, AOneStepWindowRuleShowsNoProgressAndVerifiesOnceTheWindowLands) {
  run(shortcut(WINDOW_LEFT, NOTEPAD));
  // The snap is accepted at once and lands 15 ms later, seen by the poll at 21 ms.
  EXPECT_EQ(records,
            (Records{record(WINDOW_LEFT, 1, SHORTCUT, Outcome::verified, us(0ms), us(21ms))}));
  EXPECT_EQ(statuses, (Statuses{done("snap left")}));
  // The one position call asks for the top left corner at 0, 0 and a size of 960 by 1080. A
  // repeated or corrected move would add a second entry and fail the whole comparison.
  EXPECT_EQ(desktop.position_calls(),
            (std::vector<test::PositionCall>{{NOTEPAD, {0, 0}, 960, 1080, SNAP_FLAGS}}));
  // The flag has to be down again once the run returns, after a success here and after an early
  // refusal in the table of first checks.
  EXPECT_FALSE(flags.command_running.is_set());
}

// A single chord step announces itself, unlike the single window step above, which goes straight
// to its final message. Dispatch and end are both 0 because the scripted worker answers, and the
// chord takes effect, without any fake time passing.
TEST_F(RuleRunTest, AOneStepChordRuleShowsOneProgressMessage) {
  run(shortcut(EDGE_NEXT_TAB, EDGE));
  EXPECT_EQ(statuses, (Statuses{progress(1, 1, next_tab), done("next tab")}));
  EXPECT_EQ(records,
            (Records{record(EDGE_NEXT_TAB, 1, SHORTCUT, Outcome::verified, us(0ms), us(0ms))}));
  // The chord goes out as one call holding all its events, so the list has a single inner vector.
  EXPECT_EQ(desktop.input_calls(), (std::vector<std::vector<KeyEvent>>{chord_of(next_tab)}));
  // One observation before the chord, one that saw the next tab selected.
  EXPECT_EQ(observations(), 2u);
  // Request 0 of worker 0 is already the Observe: a shortcut run brings no typed text, so nothing
  // is loaded or routed first. The request names the window, its process id and the action it is
  // asked for.
  const ObserveRequest first = std::get<ObserveRequest>(spawner.request(0, 0).body);
  EXPECT_EQ(first, (ObserveRequest{EDGE, test::EDGE_PID, next_tab}));
}

// Each switch retitles the window, so a run that went on comparing with the title captured at the
// start would refuse step 2 as a changed target. Two switches end on tab 2 with the title to
// match, and each step writes its own record.
TEST_F(RuleRunTest, TheNewTitleAfterATabSwitchIsWhatTheNextStepExpects) {
  run(shortcut(EDGE_TWO_TABS, EDGE));
  EXPECT_EQ(statuses,
            (Statuses{progress(1, 2, next_tab), progress(2, 2, next_tab), done("two tabs")}));
  EXPECT_EQ(records,
            (Records{record(EDGE_TWO_TABS, 1, SHORTCUT, Outcome::verified, us(0ms), us(0ms)),
                     record(EDGE_TWO_TABS, 2, SHORTCUT, Outcome::verified, us(0ms), us(0ms))}));
  EXPECT_EQ(desktop.window(EDGE).title, "Tab 2 - Microsoft Edge");
  EXPECT_EQ(app.observe().tab, 2u);
}

// The same late comparison for a folder window: go_back is among the actions that may change the
// title, so arriving at "Downloads" counts as success and not as another target.
TEST_F(RuleRunTest, AFolderWindowWhoseTitleChangesVerifiesTheSameWay) {
  run(shortcut(FOLDER_BACK, EXPLORER));
  EXPECT_EQ(records,
            (Records{record(FOLDER_BACK, 1, SHORTCUT, Outcome::verified, us(0ms), us(0ms))}));
  EXPECT_EQ(statuses, (Statuses{progress(1, 1, go_back), done("back")}));
  EXPECT_EQ(desktop.window(EXPLORER).title, "Downloads");
}

// The snap moves the window, so the chord step has to work from a fresh view of it. Step 2 is
// dispatched at 21 ms, the instant step 1 was verified, and ends there too because the
// observations take no time. With two steps in the rule, the window step shows progress as well.
TEST_F(RuleRunTest, AWindowStepThenAChordStepCompareAgainstTheWindowAsItIsNow) {
  run(shortcut(EDGE_LEFT_THEN_NEXT, EDGE));
  EXPECT_EQ(statuses, (Statuses{progress(1, 2, snap_left), progress(2, 2, next_tab),
                                done("left then next")}));
  EXPECT_EQ(
      records,
      (Records{record(EDGE_LEFT_THEN_NEXT, 1, SHORTCUT, Outcome::verified, us(0ms), us(21ms)),
               record(EDGE_LEFT_THEN_NEXT, 2, SHORTCUT, Outcome::verified, us(21ms), us(21ms))}));
}

// These refusals come before any step exists: the run leaves one final message, no record, no
// input or window call, and command_running down. A refusal inside a step, as in the focus wait
// below, does leave a record.
TEST_F(RuleRunTest, ChecksBeforeTheFirstStepEndWithoutARecord) {
  struct Case {
    const char* name;
    std::size_t rule;
    WindowHandle target;
    std::optional<std::string> text;
    std::function<void(RunScene&)> set;
    std::string_view final;
  };
  const auto unconfirmed = "Rule could not be confirmed. Try again";
  // Builds a set-up function that makes the worker answer a request with the given reply. The
  // answer carries the request's own serial, so what is tested is the content of the reply and not
  // a mismatch of numbers. The reply is captured by value because the local lambda outlives the
  // call that made it.
  const auto route_answer = [](Reply reply) {
    return [reply](RunScene& s) {
      s.route = [reply](const RequestFrame& f) { return answer(f.serial, reply); };
    };
  };
  // The last row pairs the pause with rule index 9, which in the first row ends as "Unknown
  // command". It ends with the paused message, so the pause is looked at before the rule. In the
  // rows with text, anything but a route to this very rule ends as unconfirmed, whether the worker
  // fails, disagrees or stays silent.
  const Case cases[] = {
      {"no such rule", 9, NOTEPAD, std::nullopt, {}, "Unknown command"},
      {"a browser action aimed at Notepad",
       EDGE_NEXT_TAB,
       NOTEPAD,
       std::nullopt,
       {},
       "Wrong target app"},
      {"a rule for msedge.exe aimed at Explorer",
       EDGE_NEXT_TAB,
       EXPLORER,
       std::nullopt,
       {},
       "Wrong target app"},
      {"a folder action aimed at Edge", FOLDER_BACK, EDGE, std::nullopt, {}, "Wrong target app"},
      {"a window action of a rule for msedge.exe aimed at Notepad",
       EDGE_LEFT,
       NOTEPAD,
       std::nullopt,
       {},
       "Wrong target app"},
      {"the router's worker cannot start", WINDOW_LEFT, NOTEPAD, "snap left",
       [](RunScene& s) { s.spawner.failures = 1; }, unconfirmed},
      {"the worker routes the text to another rule",
       WINDOW_LEFT,
       NOTEPAD,
       "maximize",
       {},
       unconfirmed},
      {"the text routes to no rule", WINDOW_LEFT, NOTEPAD, "snap", {}, unconfirmed},
      {"ambiguous", WINDOW_LEFT, NOTEPAD, "snap left",
       route_answer(RouteReply{RouteOutcome::of(RouteKind::Ambiguous)}), unconfirmed},
      {"wrong app", WINDOW_LEFT, NOTEPAD, "snap left",
       route_answer(RouteReply{RouteOutcome::of(RouteKind::WrongApp)}), unconfirmed},
      {"a reply that is no route", WINDOW_LEFT, NOTEPAD, "snap left", route_answer(FailedReply{}),
       unconfirmed},
      {"no reply within half a second", WINDOW_LEFT, NOTEPAD, "snap left",
       [](RunScene& s) { s.route = [](const RequestFrame&) { return silent(); }; }, unconfirmed},
      {"paused", 9, NOTEPAD, std::nullopt, [](RunScene& s) { s.flags.paused.set(); },
       "Paused. Resume from the tray"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunScene s;
    if (c.set) c.set(s);
    // A row with typed text runs as a palette run, one without as a shortcut run, so only the rows
    // with text reach the router.
    s.run(s.job(c.rule, c.target, c.text ? PALETTE_RUN : SHORTCUT, c.text));
    EXPECT_EQ(s.statuses, (Statuses{final_text(c.final)}));
    EXPECT_TRUE(s.records.empty());
    EXPECT_TRUE(s.nothing_sent());
    EXPECT_FALSE(s.flags.command_running.is_set());
  }
}

// Three runs share one scene. The first carries no typed text and sends no request; the other two
// ask the router about their text. One worker serves both, with serials 1 for the load, 2 and 3
// for the routes.
TEST_F(RuleRunTest, TypedTextIsConfirmedByTheRouterHoldingTheSameRulebook) {
  run(palette(WINDOW_LEFT, NOTEPAD));
  run(job(WINDOW_MAX, NOTEPAD, PALETTE_RUN, "maximize"));
  run(job(WINDOW_MIN, NOTEPAD, PALETTE_RUN, "minimize"));
  ASSERT_EQ(spawner.spawned(), 1u);
  // The fingerprint goes with each route request and ties the question to the rulebook that the
  // load request sent as text.
  const std::uint64_t fp = book->compiled.fingerprint;
  EXPECT_EQ(spawner.request(0, 0), (RequestFrame{1, LoadRequest{book->text}}));
  EXPECT_EQ(spawner.request(0, 1),
            (RequestFrame{2, RouteRequest{fp, AppKind::Notepad, "maximize"}}))
      << "the first run came from a palette row and asked nothing";
  EXPECT_EQ(spawner.request(0, 2),
            (RequestFrame{3, RouteRequest{fp, AppKind::Notepad, "minimize"}}))
      << "the rulebook is loaded once";
  EXPECT_EQ(statuses, (Statuses{done("snap left"), done("maximize"), done("minimize")}));
}

// A palette run starts with the palette in front and waits up to 100 ms for the target and its
// captured focused control. What may still turn out right is waited for: the palette, no window at
// all, no focus yet. What is plainly something else ends the wait at once. Verified rows end 21 ms
// after dispatch, as a snap does elsewhere: 60 ms gives 81 ms, 40 ms gives 61 ms.
TEST_F(RuleRunTest, TheFocusReturnWaitOfAPaletteRun) {
  struct Case {
    const char* name;
    std::function<RunJob(RunScene&)> start;
    Outcome outcome;
    // Empty when nothing was sent; the record then has no dispatch time and the desktop must have
    // seen no position call.
    std::optional<Clock::Duration> dispatched;
    Clock::Duration ended;
    std::string_view final;  // empty: the success text
  };
  // Schedules a focus change on the fake clock, counted from the moment of the call. The callback
  // holds the scene by reference, so the scene must live until the run is over.
  const auto focus_at = [](RunScene& s, Clock::Duration when, WindowHandle focus) {
    s.clock.at(s.clock.now() + when,
               [&s, focus] { s.desktop.set_gui_thread(NOTEPAD_THREAD, GuiThreadFacts{0, focus}); });
  };
  const Case cases[] = {
      {"the target is back after 60 ms",
       [](RunScene& s) { return s.palette(WINDOW_LEFT, NOTEPAD, 60ms); },
       Outcome::verified,
       60ms,
       81ms,
       {}},
      {"the palette stays in front",
       [](RunScene& s) { return s.palette(WINDOW_LEFT, NOTEPAD, 1s); }, Outcome::blocked,
       std::nullopt, 100ms, "Focus did not return. No action sent"},
      {"no window is in front",
       [](RunScene& s) {
         // The job is made first because it captures the target and its focus. Changes to the
         // desktop after this line are then differences from what was captured.
         RunJob j = s.palette(WINDOW_LEFT, NOTEPAD, 1s);
         // With no window in front the wait goes on to its limit of 100 ms, where a third window
         // ends it at 0 ms.
         s.desktop.set_foreground(0);
         return j;
       },
       Outcome::blocked, std::nullopt, 100ms, "Focus did not return. No action sent"},
      {"a third window is in front at once",
       [](RunScene& s) {
         RunJob j = s.palette(WINDOW_LEFT, NOTEPAD, 1s);
         s.desktop.set_foreground(THIRD);
         return j;
       },
       Outcome::blocked, std::nullopt, 0ms, "Focus changed. No action sent"},
      {"a third window comes to the front",
       [](RunScene& s) {
         RunJob j = s.palette(WINDOW_LEFT, NOTEPAD, 1s);
         s.desktop.foreground_at(s.clock.now() + 30ms, THIRD);
         return j;
       },
       Outcome::blocked, std::nullopt, 30ms, "Focus changed. No action sent"},
      {"the target comes back before its focused control",
       [&](RunScene& s) {
         RunJob j = s.palette(WINDOW_LEFT, NOTEPAD, 10ms);
         // The target is in front from 10 ms but has no focused control until 40 ms, so the action
         // goes out at 40 ms and not at 10 ms.
         s.desktop.set_gui_thread(NOTEPAD_THREAD, GuiThreadFacts{0, 0});
         focus_at(s, 40ms, NOTEPAD_EDIT);
         return j;
       },
       Outcome::verified,
       40ms,
       61ms,
       {}},
      {"the target holds the focus itself before its control takes it",
       [&](RunScene& s) {
         RunJob j = s.palette(WINDOW_LEFT, NOTEPAD, 10ms);
         // Focus on the top-level window itself counts as not yet settled, just like no focus.
         // Treating it as a different control would refuse here at 10 ms.
         s.desktop.set_gui_thread(NOTEPAD_THREAD, GuiThreadFacts{0, NOTEPAD});
         focus_at(s, 40ms, NOTEPAD_EDIT);
         return j;
       },
       Outcome::verified,
       40ms,
       61ms,
       {}},
      {"the focused control never arrives",
       [](RunScene& s) {
         RunJob j = s.palette(WINDOW_LEFT, NOTEPAD, 10ms);
         // The limit runs from the start of the run, not from the target's return: the window is
         // back at 10 ms, yet the refusal comes at 100 ms and not at 110 ms.
         s.desktop.set_gui_thread(NOTEPAD_THREAD, GuiThreadFacts{0, 0});
         return j;
       },
       Outcome::blocked, std::nullopt, 100ms, "Focus did not return. No action sent"},
      {"the target comes back with another control focused",
       [](RunScene& s) {
         RunJob j = s.palette(WINDOW_LEFT, NOTEPAD, 10ms);
         // A real control other than the captured one is not waited out. The refusal comes at 10
         // ms, as soon as the target is in front.
         s.desktop.set_gui_thread(NOTEPAD_THREAD, GuiThreadFacts{0, NOTEPAD_OTHER_CONTROL});
         return j;
       },
       Outcome::blocked, std::nullopt, 10ms, "Focused control changed. No action sent"},
      {"a target captured without a focused control is not refused for focus",
       [](RunScene& s) {
         // The order is reversed here on purpose of the case: focus is cleared before the job is
         // made, so the capture holds no control and there is nothing to compare the later one
         // with.
         s.desktop.set_gui_thread(NOTEPAD_THREAD, GuiThreadFacts{0, 0});
         RunJob j = s.palette(WINDOW_LEFT, NOTEPAD, 10ms);
         s.desktop.set_gui_thread(NOTEPAD_THREAD, GuiThreadFacts{0, NOTEPAD_OTHER_CONTROL});
         return j;
       },
       Outcome::verified,
       10ms,
       31ms,
       {}},
      {"the target comes back in a menu",
       [](RunScene& s) {
         RunJob j = s.palette(WINDOW_LEFT, NOTEPAD, 20ms);
         // The right control has the focus, but the non-zero thread flags mark a menu as open.
         // That alone refuses the step, at 20 ms when the target is back.
         s.desktop.set_gui_thread(NOTEPAD_THREAD, GuiThreadFacts{0x10, NOTEPAD_EDIT});
         return j;
       },
       Outcome::blocked, std::nullopt, 20ms, "Close the menu or dialog first"},
      {"a stop while waiting",
       [](RunScene& s) {
         RunJob j = s.palette(WINDOW_LEFT, NOTEPAD, 1s);
         s.clock.at(s.clock.now() + 50ms, [&s] { s.flags.stop_requested.set(); });
         return j;
       },
       Outcome::cancelled, std::nullopt, 50ms, "Stopped by user"},
      // A rule shortcut never waits: the palette in front is a changed target at once.
      {"a shortcut run goes straight to the confirmation",
       [](RunScene& s) {
         RunJob j = s.shortcut(WINDOW_LEFT, NOTEPAD);
         // The target would be back in front at 10 ms, well within the palette's limit, yet the
         // shortcut run ends at 0 ms because it has no such wait.
         s.desktop.set_foreground(PALETTE);
         s.desktop.foreground_at(s.clock.now() + 10ms, NOTEPAD);
         return j;
       },
       Outcome::blocked, std::nullopt, 0ms, "Target changed. Try again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunScene s;
    RunJob j = c.start(s);
    // Read before the job is moved into run; the expected record needs it, since one row is a
    // shortcut run and the others are palette runs.
    const TriggerKind trigger = j.trigger;
    s.run(std::move(j));
    // Even a run that ends in the focus wait writes a record for step 1, with the outcome and end
    // time but no dispatch time.
    EXPECT_EQ(s.records,
              (Records{s.record(WINDOW_LEFT, 1, trigger, c.outcome,
                                c.dispatched ? std::optional(us(*c.dispatched)) : std::nullopt,
                                us(c.ended))}));
    EXPECT_EQ(s.statuses, (Statuses{c.final.empty() ? done("snap left") : final_text(c.final)}));
    EXPECT_EQ(s.desktop.position_calls().size(), c.dispatched ? 1u : 0u);
  }
}

// A chord sent while the user still holds a modifier would reach the application as another
// shortcut, so the step first waits for the keys to come up. The poll that falls exactly on 750 ms
// still counts, being 250 times 3 ms; a key still down there is refused at the next poll, 753 ms.
TEST_F(RuleRunTest, TheModifierWaitBeforeAChord) {
  struct Case {
    const char* name;
    std::function<void(RunScene&)> set;
    Outcome outcome;
    std::optional<Clock::Duration> dispatched;
    Clock::Duration ended;
    std::string_view final;
  };
  // Makes a set-up function that holds a key from now for the given time. The key reads as up at
  // the end instant itself, which is why the Ctrl row released at 750 ms succeeds at 750 ms.
  const auto held = [](std::uint16_t vk, Clock::Duration until) {
    return
        [vk, until](RunScene& s) { s.desktop.hold_key(vk, s.clock.now(), s.clock.now() + until); };
  };
  const Case cases[] = {
      // Polls every 3 ms: the first that finds Shift up is at 501 ms.
      {"Shift released within 750 ms", held(SHIFT, 500ms), Outcome::verified, 501ms, 501ms, {}},
      {"Ctrl released at the deadline", held(CTRL, 750ms), Outcome::verified, 750ms, 750ms, {}},
      {"Shift held longer", held(SHIFT, 800ms), Outcome::blocked, std::nullopt, 753ms,
       "Release modifier keys and try again"},
      {"the right Windows key held", held(RWIN, 5s), Outcome::blocked, std::nullopt, 753ms,
       "Release modifier keys and try again"},
      {"a stop while waiting",
       [&](RunScene& s) {
         held(SHIFT, 5s)(s);
         // 300 ms is itself a poll, 100 times 3 ms, so the stop is seen with no delay.
         s.clock.at(s.clock.now() + 300ms, [&s] { s.flags.stop_requested.set(); });
       },
       Outcome::cancelled, std::nullopt, 300ms, "Stopped by user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunScene s;
    RunJob j = s.shortcut(EDGE_NEXT_TAB, EDGE);
    c.set(s);
    s.run(std::move(j));
    EXPECT_EQ(s.records,
              (Records{s.record(EDGE_NEXT_TAB, 1, SHORTCUT, c.outcome,
                                c.dispatched ? std::optional(us(*c.dispatched)) : std::nullopt,
                                us(c.ended))}));
    // The progress message comes before the wait, so it is there in the refused and stopped rows
    // too.
    EXPECT_EQ(s.statuses, (Statuses{progress(1, 1, next_tab),
                                    c.final.empty() ? done("next tab") : final_text(c.final)}));
    EXPECT_EQ(s.desktop.input_calls().size(), c.dispatched ? 1u : 0u);
    // A chord that goes out costs two observations, one before it and one that confirms its
    // effect.
    EXPECT_EQ(s.observations(), c.dispatched ? 2u : 0u)
        << "nothing is observed while keys are held";
  }
}

// The refusals come from the observation, from the checks repeated after it, or from the system
// taking only part of the chord. None of them sets a dispatch time, not even the last two rows,
// where some events did go in: only a chord accepted whole counts as sent.
TEST_F(RuleRunTest, TheChordStepRefusesBeforeAnythingIsSent) {
  struct Case {
    const char* name;
    std::size_t rule;
    WindowHandle target;
    std::function<void(RunScene&)> set;
    Outcome outcome;
    Clock::Duration ended;
    std::string_view final;
    std::size_t input_calls = 0;
  };
  const auto accessibility = "Accessibility unavailable. Check the target";
  // In the last rows the numbers given to accept_counts say how many events each call takes. With
  // 3 the chord lacks its final Ctrl release, which goes out in a second call. With 3, 0, 0 the
  // release is refused twice and taken on the third try, so there are 1 + 3 = 4 calls. Without
  // that release Ctrl would stay down for the user.
  const Case cases[] = {
      {"the observer's worker cannot start", EDGE_NEXT_TAB, EDGE,
       [](RunScene& s) { s.spawner.failures = 1; }, Outcome::blocked, 0ms, accessibility},
      {"the observer cannot observe", EDGE_NEXT_TAB, EDGE,
       [](RunScene& s) {
         s.observe = [](const RequestFrame& f) { return answer(f.serial, FailedReply{}); };
       },
       Outcome::blocked, 0ms, accessibility},
      {"one tab", EDGE_NEXT_TAB, EDGE, [](RunScene& s) { s.app.view.tabs = 1; }, Outcome::blocked,
       0ms, "No accessible tab selection"},
      {"a protected field has the focus", EDGE_ADDRESS_BAR, EDGE,
       [](RunScene& s) { s.app.view.unsafe_focus = true; }, Outcome::blocked, 0ms,
       "Protected or unavailable field"},
      {"a folder action while editing the path", FOLDER_BACK, EXPLORER,
       [](RunScene& s) { s.app.view.editable = true; }, Outcome::blocked, 0ms,
       "Finish editing first"},
      // The observation takes 10 ms and is seen by the client's poll at 12 ms.
      {"the title changes while observing", EDGE_ADDRESS_BAR, EDGE,
       [](RunScene& s) {
         s.observe_delay = 10ms;
         // The title was right at the target check and changes at 5 ms, inside the observation.
         // Only a second comparison just before the chord can catch it, here at 12 ms.
         s.clock.at(s.clock.now() + 5ms, [&s] { s.desktop.window(EDGE).title = "Other page"; });
       },
       Outcome::blocked, 12ms, "Target changed. Try again"},
      {"Ctrl is pressed while observing", EDGE_NEXT_TAB, EDGE,
       [](RunScene& s) {
         s.observe_delay = 10ms;
         // Ctrl is up when the modifier wait looks at 0 ms and goes down at 5 ms. The check after
         // the observation refuses at once and does not start another wait of up to 750 ms.
         s.desktop.hold_key(CTRL, s.clock.now() + 5ms, s.clock.now() + 5s);
       },
       Outcome::blocked, 12ms, "Input state changed. Try again"},
      {"a stop while observing", EDGE_NEXT_TAB, EDGE,
       [](RunScene& s) {
         s.observe_delay = 100ms;
         // The client looks up every 4 ms while it waits for a reply, so a stop at 50 ms is seen
         // at 52 ms. The run does not sit out the answer due at 100 ms.
         s.clock.at(s.clock.now() + 50ms, [&s] { s.flags.stop_requested.set(); });
       },
       Outcome::cancelled, 52ms, "Stopped by user"},
      {"the system takes 3 of the 4 events", EDGE_NEXT_TAB, EDGE,
       [](RunScene& s) { s.desktop.accept_counts({3}); }, Outcome::failed, 0ms,
       "Windows did not accept the full shortcut", 2},
      // The owed Ctrl release is refused twice and taken 10 ms later: the step ends as before.
      {"the system refuses the owed release twice", EDGE_NEXT_TAB, EDGE,
       [](RunScene& s) { s.desktop.accept_counts({3, 0, 0}); }, Outcome::failed, 10ms,
       "Windows did not accept the full shortcut", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunScene s;
    RunJob j = s.shortcut(c.rule, c.target);
    c.set(s);
    s.run(std::move(j));
    EXPECT_EQ(s.records,
              (Records{s.record(c.rule, 1, SHORTCUT, c.outcome, std::nullopt, us(c.ended))}));
    // The refused step is the rule's first, so its action names the one progress message.
    const Action a = s.book->compiled.rules[c.rule].steps[0];
    EXPECT_EQ(s.statuses, (Statuses{progress(1, 1, a), final_text(c.final)}));
    EXPECT_EQ(s.desktop.input_calls().size(), c.input_calls);
  }
}

// After the chord the step observes at once and then every 40 ms, with a deadline of 1250 ms. A
// change at 100 ms is found by the passes at 0, 40, 80 and 120 ms, which with the observation
// before the chord makes 5. A chord without effect is observed at 0 to 1240 ms, 32 times plus the
// one before, and ends at 1280 ms when the next pass finds the deadline gone.
TEST_F(RuleRunTest, VerifyingAChord) {
  struct Case {
    const char* name;
    std::size_t rule;
    std::function<void(RunScene&)> set;
    Outcome outcome;
    Clock::Duration ended;
    std::size_t observations;
  };
  const Case cases[] = {
      // Observed every 40 ms: the tab selection that moves at 100 ms is seen at 120 ms.
      {"the effect shows after a while", EDGE_NEXT_TAB, [](RunScene& s) { s.chord_delay = 100ms; },
       Outcome::verified, 120ms, 5},
      // Focus moves to the address box: focus is not compared while verifying.
      {"address bar", EDGE_ADDRESS_BAR, {}, Outcome::verified, 0ms, 2},
      {"never within the deadline", EDGE_NEXT_TAB, [](RunScene& s) { s.chord_delay = 5s; },
       Outcome::unverified, 1280ms, 33},
      {"an unsafe focus afterwards", EDGE_NEXT_TAB,
       [](RunScene& s) {
         // The original script is copied before it is replaced; the new one calls the copy, as
         // calling s.observe would call itself.
         auto plain = s.observe;
         s.observe = [&s, plain](const RequestFrame& f) {
           // No input yet means this is the observation before the chord, which must pass or the
           // chord would not go out. The first one afterwards reports the unsafe focus and ends
           // the step at 0 ms, with no further passes.
           if (s.desktop.input_calls().empty()) return plain(f);
           Observation unsafe;
           unsafe.unsafe_focus = true;
           return answer(f.serial, ViewReply{unsafe});
         };
       },
       Outcome::unverified, 0ms, 2},
      // The Observe of a verification waits only for what is left of the deadline, not for
      // the 1.2 s of an observation before a chord.
      {"an observer that stops answering", EDGE_NEXT_TAB,
       [](RunScene& s) {
         s.chord_delay = 5s;
         auto plain = s.observe;
         s.observe = [&s, plain](const RequestFrame& f) {
           // The third request, asked at 40 ms, gets no reply. Of the 1250 ms, 1210 are left, and
           // the client's 4 ms polls first pass that after 1212 ms, which gives 1252 ms.
           if (s.observations() < 3) return plain(f);
           return silent();
         };
       },
       Outcome::unverified, 1252ms, 3},
      // A title that changes is refused after address_bar, which may not change it.
      {"the title changes after address bar", EDGE_ADDRESS_BAR,
       [](RunScene& s) {
         s.chord_delay = 20ms;
         // The first pass at 0 ms sees neither the new title nor, with the chord delayed by 20 ms,
         // any effect. The pass at 40 ms finds the changed title and ends the step before it
         // observes again, so the count stays at 2.
         s.clock.at(s.clock.now() + 1ms, [&s] { s.desktop.window(EDGE).title = "Other page"; });
       },
       Outcome::unverified, 40ms, 2},
      {"the tab strip is another one", EDGE_NEXT_TAB,
       [](RunScene& s) {
         // The selection moves to the very tab that next_tab should reach, but the strip's
         // identity differs from the one observed before the chord. A matching tab number in
         // another strip proves nothing, so the step keeps looking until the deadline. Changes to
         // the view during a run take the mutex.
         s.desktop.on_input([&s] {
           std::lock_guard lock(s.app.mutex);
           s.app.view.tab = 1;
           s.app.view.tab_set = 0xCD;
         });
       },
       Outcome::unverified, 1280ms, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunScene s;
    RunJob j = s.shortcut(c.rule, EDGE);
    if (c.set) c.set(s);
    s.run(std::move(j));
    // The dispatch time stays in the record even when the effect could not be confirmed, which
    // tells a sent step apart from a refused one.
    EXPECT_EQ(s.records, (Records{s.record(c.rule, 1, SHORTCUT, c.outcome, us(0ms), us(c.ended))}));
    const CompiledRule& rule = s.book->compiled.rules[c.rule];
    EXPECT_EQ(s.statuses,
              (Statuses{progress(1, 1, rule.steps[0]),
                        c.outcome == Outcome::verified
                            ? done(rule.label)
                            : final_text("Sent, but could not verify. Check the app")}));
    EXPECT_EQ(s.observations(), c.observations);
  }
}

// A browser retitles its window a moment after its tab strip moves. Observations take 10 ms
// (seen by the client's poll 12 ms after they are asked for) and the chord's effect on the tab
// strip is at once, but the title changes only when the case says: here during the first
// verifying observation, between that pass's snapshot and its final check.
TEST_F(RuleRunTest, ATargetThatChangesBetweenThePassSnapshotAndItsObservation) {
  struct Case {
    const char* name;
    std::size_t rule;
    std::function<void(RunScene&)> change;
    Outcome outcome;
    Clock::Duration ended;
    std::size_t observations;
  };
  // The chord goes out at 12 ms and the first verifying observation is answered at 24 ms, so 17 ms
  // lies inside that pass.
  const auto at_17ms = [](std::function<void(RunScene&)> f) {
    return [f](RunScene& s) { s.clock.at(s.clock.now() + 17ms, [&s, f] { f(s); }); };
  };
  const auto retitle = [](RunScene& s) { s.desktop.window(EDGE).title = "Tab 1 - Microsoft Edge"; };
  const Case cases[] = {
      // The pass that saw the effect at 24 ms took its snapshot at 12 ms, before the retitle;
      // the next pass, 40 ms later, snapshots the new title and verifies at 76 ms.
      {"next tab, retitled late", EDGE_NEXT_TAB, at_17ms(retitle), Outcome::verified, 76ms, 3},
      // address_bar may not change the title: the next pass refuses it.
      {"address bar, retitled", EDGE_ADDRESS_BAR, at_17ms(retitle), Outcome::unverified, 64ms, 2},
      {"next tab, another window comes to the front", EDGE_NEXT_TAB,
       at_17ms([](RunScene& s) { s.desktop.set_foreground(THIRD); }), Outcome::unverified, 64ms, 2},
      {"next tab, another control takes the focus", EDGE_NEXT_TAB, at_17ms([](RunScene& s) {
         // A moved focus is no refusal while verifying, but it does make the pass's snapshot
         // stale. The step therefore needs one more pass, as with the late title, and verifies at
         // 76 ms.
         s.desktop.set_gui_thread(EDGE_THREAD, GuiThreadFacts{0, test::EDGE_ADDRESS});
       }),
       Outcome::verified, 76ms, 3},
      // A title that changes during every observation never settles: a pass every 52 ms until
      // the deadline, 1250 ms after the chord went out at 12 ms; the last pass's Observe, asked
      // at 1260 ms with 2 ms left, is given up at the client's poll at 1264 ms.
      {"next tab, a title that never settles", EDGE_NEXT_TAB,
       [](RunScene& s) {
         auto plain = s.observe;
         s.observe = [&s, plain](const RequestFrame& f) {
           // Retitling starts only once the chord is out, so the checks before it still find the
           // captured title. From then on each observation has its own number in the title, which
           // leaves every pass with an outdated snapshot. The passes start at 12, 64 and so on to
           // 1260 ms, 25 of them, plus the one before the chord.
           if (!s.desktop.input_calls().empty()) {
             s.desktop.window(EDGE).title = std::format("Page {}", s.observations());
           }
           return plain(f);
         };
       },
       Outcome::unverified, 1264ms, 26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunScene s;
    // Cuts the link between tab and title, so the title moves only when a case changes it.
    s.app.title_follows_tab = false;
    s.observe_delay = 10ms;
    RunJob j = s.shortcut(c.rule, EDGE);
    c.change(s);
    s.run(std::move(j));
    EXPECT_EQ(s.records,
              (Records{s.record(c.rule, 1, SHORTCUT, c.outcome, us(12ms), us(c.ended))}));
    const CompiledRule& rule = s.book->compiled.rules[c.rule];
    EXPECT_EQ(s.statuses.back(), c.outcome == Outcome::verified
                                     ? done(rule.label)
                                     : final_text("Sent, but could not verify. Check the app"));
    EXPECT_EQ(s.observations(), c.observations);
    // Extra passes only look again; the chord itself goes out once.
    EXPECT_EQ(s.desktop.input_calls().size(), 1u);
  }
}

// Two-step rules against a browser whose title changes a moment after a step has settled: only
// after a step that may change the title is a new title accepted, before either check of the
// next step, and from then on it is the title the run expects. Every other fact of the target
// is still compared.
TEST(RuleRunLateTitleTest, TheStepAfterATitleChangeAcceptsANewTitleAndNothingElse) {
  // A rulebook of its own, for the rule that switches tabs and then snaps and for an excluded
  // title. The order of the rules matters, because the enum below uses their positions as indexes.
  constexpr std::string_view RULES = R"(version: 1
retention_days: 7
exclude: {titles: [Private]}
rules:
  - id: edge.two-tabs
    trigger: {exact: two tabs}
    when: {app: msedge.exe}
    steps: [next_tab, next_tab]
  - id: edge.next-then-left
    trigger: {exact: next then left}
    when: {app: msedge.exe}
    steps: [next_tab, snap_left]
  - id: edge.left-then-next
    trigger: {exact: left then next}
    when: {app: msedge.exe}
    steps: [snap_left, next_tab]
)";
  enum : std::size_t { TWO_TABS, NEXT_THEN_LEFT, LEFT_THEN_NEXT };
  // When the change lands: after the first step's record is written, so before the second
  // step's target check; or during the second step's observation (from 24 to 36 ms in a run
  // whose observations take 10 ms), so before its check just ahead of the chord.
  enum class When { after_settle, while_observing };
  struct Case {
    const char* name;
    std::size_t rule;
    When when;
    std::function<void(RunScene&)> change;
    std::vector<Outcome> outcomes;
    std::string_view final;  // empty: the success text
  };
  const auto retitle = [](std::string title) {
    return [title](RunScene& s) { s.desktop.window(EDGE).title = title; };
  };
  // One message covers a wrong title, focus, foreground window, process and class; only the
  // excluded title has its own.
  const auto changed = "Target changed. Try again";
  using enum Outcome;
  // The same retitling succeeds after next_tab and is refused after snap_left, which is not
  // allowed to change a title. Being allowed to change does not lift the exclusions: a new title
  // that matches "Private" is refused with the exclusion message.
  const Case cases[] = {
      {"a tab switch, retitled before the next target check",
       TWO_TABS,
       When::after_settle,
       retitle("Tab 1 - Microsoft Edge"),
       {verified, verified},
       {}},
      {"a tab switch, retitled before the chord",
       TWO_TABS,
       When::while_observing,
       retitle("Tab 1 - Microsoft Edge"),
       {verified, verified},
       {}},
      // The snap's verification compares against the snapshot with the new title.
      {"a tab switch, retitled before a window action",
       NEXT_THEN_LEFT,
       When::after_settle,
       retitle("Tab 1 - Microsoft Edge"),
       {verified, verified},
       {}},
      {"a snap, retitled before the next target check",
       LEFT_THEN_NEXT,
       When::after_settle,
       retitle("Tab 1 - Microsoft Edge"),
       {verified, blocked},
       changed},
      {"a snap, retitled before the chord",
       LEFT_THEN_NEXT,
       When::while_observing,
       retitle("Tab 1 - Microsoft Edge"),
       {verified, blocked},
       changed},
      {"a tab switch, retitled to an excluded title",
       TWO_TABS,
       When::after_settle,
       retitle("Private - Microsoft Edge"),
       {verified, blocked},
       "This window is excluded"},
      {"a tab switch, then another control has the focus",
       TWO_TABS,
       When::after_settle,
       [](RunScene& s) {
         s.desktop.set_gui_thread(EDGE_THREAD, GuiThreadFacts{0, test::EDGE_ADDRESS});
       },
       {verified, blocked},
       changed},
      {"a tab switch, then another window is in front",
       TWO_TABS,
       When::while_observing,
       [](RunScene& s) { s.desktop.set_foreground(THIRD); },
       {verified, blocked},
       changed},
      {"a tab switch, then the process is another one",
       TWO_TABS,
       When::after_settle,
       [](RunScene& s) { s.desktop.process(test::EDGE_PID).created += 1; },
       {verified, blocked},
       changed},
      {"a tab switch, then the window's class is another one",
       TWO_TABS,
       When::while_observing,
       [](RunScene& s) { s.desktop.window(EDGE).class_name = "Chrome_WidgetWin_2"; },
       {verified, blocked},
       changed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunScene s(RULES);
    s.app.title_follows_tab = false;
    s.observe_delay = 10ms;
    RunJob j = s.shortcut(c.rule, EDGE);
    if (c.when == When::after_settle) {
      // The hook fires for every record, and a two-step run can write two. The exchange returns
      // the old value, so the change is made after the first record only; mutable lets the lambda
      // keep that state between calls.
      s.on_journal = [&s, &c, done = false]() mutable {
        if (!std::exchange(done, true)) c.change(s);
      };
    } else {
      s.on_journal = [&s, &c, done = false]() mutable {
        // With a tab switch first, the record is written at 24 ms and the change lands at 29 ms,
        // inside the observation that ends at 36 ms. With a snap first, the record comes at 21 ms
        // and the change at 26 ms, inside the one that ends at 33 ms.
        if (!std::exchange(done, true)) s.clock.at(s.clock.now() + 5ms, [&s, &c] { c.change(s); });
      };
    }
    s.run(std::move(j));
    // Only the outcomes are compared, since the cases differ in timing but share one question:
    // whether the second step was let through.
    std::vector<Outcome> outcomes;
    for (const Record& r : s.records) outcomes.push_back(r.outcome);
    EXPECT_EQ(outcomes, c.outcomes);
    const CompiledRule& rule = s.book->compiled.rules[c.rule];
    EXPECT_EQ(s.statuses.back(), c.final.empty() ? done(rule.label) : final_text(c.final));
    // A refused second step sends nothing.
    const std::size_t sent = s.desktop.input_calls().size() + s.desktop.position_calls().size();
    // Each step makes one call, a chord or a window move, so a complete run has 2 and a run
    // refused at its second step has 1.
    EXPECT_EQ(sent, c.final.empty() ? 2u : 1u);
  }
}

// Window steps are checked every 7 ms against the same 1250 ms deadline. A window that lands at 15
// ms is seen at 21 ms, and one that does not arrive is given up at 1253 ms, the first multiple of
// 7 past the deadline.
TEST_F(RuleRunTest, VerifyingWindowActions) {
  struct Case {
    const char* name;
    std::size_t rule;
    std::function<void(RunScene&)> set;
    Outcome outcome;
    Clock::Duration ended;
  };
  const Case cases[] = {
      {"maximize", WINDOW_MAX, {}, Outcome::verified, 21ms},
      {"minimize", WINDOW_MIN, {}, Outcome::verified, 21ms},
      {"a window that never minimizes", WINDOW_MIN,
       [](RunScene& s) { s.desktop.window(NOTEPAD).apply_delay = 5s; }, Outcome::unverified,
       1253ms},
      {"the window's process is gone after minimize", WINDOW_MIN,
       [](RunScene& s) {
         // The handle remains but now belongs to another process. The poll at 14 ms ends the step
         // at once, because what this window does no longer says anything about the target.
         s.clock.at(s.clock.now() + 10ms, [&s] { s.desktop.window(NOTEPAD).pid = 99; });
       },
       Outcome::unverified, 14ms},
      {"a frame 2 pixels off", WINDOW_LEFT,
       [](RunScene& s) { s.desktop.window(NOTEPAD).landing_offset = {2, 0, 2, -2}; },
       Outcome::verified, 21ms},
      {"a frame 3 pixels off", WINDOW_LEFT,
       [](RunScene& s) { s.desktop.window(NOTEPAD).landing_offset = {0, 0, 3, 0}; },
       Outcome::unverified, 1253ms},
      {"the target loses the foreground while verifying", WINDOW_LEFT,
       [](RunScene& s) {
         s.desktop.window(NOTEPAD).apply_delay = 100ms;
         // The foreground is lost at 50 ms and noticed at 56 ms, long before the window would land
         // at 100 ms. The step gives up there instead of waiting for the landing.
         s.desktop.foreground_at(s.clock.now() + 50ms, THIRD);
       },
       Outcome::unverified, 56ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunScene s;
    RunJob j = s.shortcut(c.rule, NOTEPAD);
    if (c.set) c.set(s);
    s.run(std::move(j));
    EXPECT_EQ(s.records, (Records{s.record(c.rule, 1, SHORTCUT, c.outcome, us(0ms), us(c.ended))}));
    EXPECT_EQ(s.statuses,
              (Statuses{c.outcome == Outcome::verified
                            ? done(s.book->compiled.rules[c.rule].label)
                            : final_text("Sent, but could not verify. Check the app")}));
  }
}

TEST_F(RuleRunTest, AMaximizeIsRememberedForALaterRun) {
  run(shortcut(WINDOW_MAX, NOTEPAD));
  // The memory names the window together with its process, and keeps the rectangle from before the
  // maximize. It lives in the state, so it outlasts the run that wrote it.
  EXPECT_EQ(state.placement,
            (PlacementMemory{NOTEPAD, test::NOTEPAD_PID, 1000 + test::NOTEPAD_PID, test::NORMAL}));
  run(shortcut(WINDOW_MAX, NOTEPAD));
  EXPECT_EQ(statuses, (Statuses{done("maximize"), done("maximize")}))
      << "a window already maximized is maximized again and verifies at once";
  // The first look after the second maximize already finds the window as wanted, so this run ends
  // at 0 ms where the first needed 21 ms.
  EXPECT_EQ(records.back().elapsed_us, us(0ms));
}

// A stop does not cut a sleep short; it is seen when the current one ends. Window steps sleep 7
// ms, so 200 ms becomes 203 ms; chord steps sleep 40 ms, so 100 ms becomes 120 ms. A double Esc
// gives the same cancelled record and changes only the final message.
TEST_F(RuleRunTest, EscDuringVerification) {
  struct Case {
    const char* name;
    std::size_t rule;
    WindowHandle target;
    bool double_esc;
    Clock::Duration ended;
    std::string_view final;
  };
  const Case cases[] = {
      // A window that takes half a second to move; the stop at 200 ms is seen after the sleep
      // that ends at 203 ms.
      {"window action", WINDOW_LEFT, NOTEPAD, false, 203ms, "Stopped by user"},
      {"window action, double Esc", WINDOW_LEFT, NOTEPAD, true, 203ms,
       "Paused. Resume from the tray"},
      // An effect that takes a second; the stop at 100 ms is seen after the sleep ending at
      // 120 ms.
      {"chord action", EDGE_NEXT_TAB, EDGE, false, 120ms, "Stopped by user"},
      {"chord action, double Esc", EDGE_NEXT_TAB, EDGE, true, 120ms,
       "Paused. Resume from the tray"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunScene s;
    // Both delays are set in each row, but only the one that belongs to the action matters. Each
    // is longer than the time to the stop, so the step is still verifying when it comes.
    s.desktop.window(c.target).apply_delay = 500ms;
    s.chord_delay = 1s;
    RunJob j = s.shortcut(c.rule, c.target);
    const auto when = is_window_action(s.book->compiled.rules[c.rule].steps[0]) ? 200ms : 100ms;
    s.clock.at(s.clock.now() + when, [&s, &c] {
      // The pause goes up before the stop, so a run that has seen the stop finds the pause as well
      // and can choose the paused message.
      if (c.double_esc) s.flags.paused.set();
      s.flags.stop_requested.set();
    });
    s.run(std::move(j));
    EXPECT_EQ(s.records,
              (Records{s.record(c.rule, 1, SHORTCUT, Outcome::cancelled, us(0ms), us(c.ended))}))
        << "dispatch_us is set: the action was accepted";
    EXPECT_EQ(s.statuses.back(), final_text(c.final));
  }
}

// The rows fix an order of precedence. A run that was verified and recorded reports success
// whatever the pause flag says. Otherwise a pause comes first, then the reason for a refusal, and
// the journal failure is told only when there is nothing else to report.
TEST_F(RuleRunTest, TheFinalMessage) {
  struct Case {
    const char* name;
    bool maximized;  // a maximized window cannot be snapped
    bool journal_fails;
    bool pause_while_recording;
    Status final;
  };
  const Case cases[] = {
      {"verified", false, false, false, done("snap left")},
      {"verified while paused meanwhile: the pause is not looked at", false, false, true,
       done("snap left")},
      {"verified with an unwritable journal", false, true, false,
       final_text("Completed. Could not write local history")},
      {"verified with an unwritable journal while paused", false, true, true,
       final_text("Paused. Resume from the tray")},
      {"refused with an unwritable journal", true, true, false,
       final_text("Restore a resizable window first")},
      {"refused while paused", true, false, true, final_text("Paused. Resume from the tray")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunScene s;
    s.desktop.window(NOTEPAD).zoomed = c.maximized;
    s.journal_fails = c.journal_fails;
    // The pause is set while the record is being written, after the step's outcome is settled. The
    // hook also runs when the write then fails, which the row with both conditions depends on.
    if (c.pause_while_recording) s.on_journal = [&s] { s.flags.paused.set(); };
    s.run(s.shortcut(WINDOW_LEFT, NOTEPAD));
    EXPECT_EQ(s.statuses, (Statuses{c.final}));
    EXPECT_EQ(s.records.size(), c.journal_fails ? 0u : 1u);
  }
}

// Both chords go out although neither record can be written, and the failure is told once, at the
// end, in place of the success text.
TEST_F(RuleRunTest, AJournalThatCannotBeWrittenNeverStopsARun) {
  journal_fails = true;
  run(shortcut(EDGE_TWO_TABS, EDGE));
  EXPECT_EQ(desktop.input_calls().size(), 2u);
  EXPECT_EQ(statuses, (Statuses{progress(1, 2, next_tab), progress(2, 2, next_tab),
                                final_text("Completed. Could not write local history")}));
}

TEST_F(RuleRunTest, TheFirstStepThatIsNotVerifiedEndsTheRun) {
  app.view.tabs = 2;
  // The second switch finds a tab strip that no longer has two tabs.
  desktop.on_input([this] {
    std::lock_guard lock(app.mutex);
    // The selection reaches the expected tab, but the number of tabs drops from 2 to 1 in the same
    // moment. Such a strip is not accepted as the chord's effect, so the step is observed every 40
    // ms until 1280 ms and ends the run.
    app.view.tab = 1;
    app.view.tabs = 1;
  });
  run(shortcut(EDGE_TWO_TABS, EDGE));
  EXPECT_EQ(records,
            (Records{record(EDGE_TWO_TABS, 1, SHORTCUT, Outcome::unverified, us(0ms), us(1280ms))}))
      << "the second step is not started and gets no record";
  EXPECT_EQ(statuses, (Statuses{progress(1, 2, next_tab),
                                final_text("Sent, but could not verify. Check the app")}));
}

// The rule run with the real journal in a fresh folder.
class RuleRunJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    // The test's name and a random number keep the folder apart from those of other tests, of
    // parallel runs and of earlier runs that left theirs behind.
    dir_ = std::filesystem::temp_directory_path() /
           ("pm-run-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "-" + std::to_string(random()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    // The overload with an error code does not throw, so a file that cannot be deleted does not
    // turn a finished test into a failure.
    std::filesystem::remove_all(dir_, ignored);
  }
  [[nodiscard]] std::string folder() const { return dir_.string(); }
  // Checks for the file itself, since the folder is there from SetUp in any case.
  [[nodiscard]] bool journal_exists() const {
    return std::filesystem::exists(dir_ / "history.jsonl");
  }

  std::filesystem::path dir_;
};

TEST_F(RuleRunJournalTest, RecordsGoToTheJournalLineByLine) {
  RunScene s;
  // The real writer replaces the scene's scripted one, and the profile folder tells it where to
  // write. Both must be set before the run starts.
  s.journal_writer = history_journal();
  s.state.profile_dir = folder();
  s.run(s.shortcut(EDGE_TWO_TABS, EDGE));
  auto lines = load_history(folder());
  // Reading can fail, and the next line dereferences the result, so the test has to stop here if
  // there is nothing to read.
  ASSERT_TRUE(lines.has_value());
  EXPECT_EQ(*lines,
            (Records{s.record(EDGE_TWO_TABS, 1, SHORTCUT, Outcome::verified, us(0ms), us(0ms)),
                     s.record(EDGE_TWO_TABS, 2, SHORTCUT, Outcome::verified, us(0ms), us(0ms))}));
  EXPECT_EQ(s.statuses.back(), done("two tabs"));
}

// With retention 0 the missing journal is the wanted result, not a failure to write, so the run
// ends with the plain success text and no file appears.
TEST_F(RuleRunJournalTest, RetentionZeroWritesNothingAndEndsWithSuccess) {
  std::string rules(test::RUN_RULES);
  // 17 is the length of the text being replaced. If the rulebook no longer held that text, find
  // would return npos and replace would throw; the assertion below confirms that the new value was
  // compiled.
  rules.replace(rules.find("retention_days: 7"), 17, "retention_days: 0");
  RunScene s(rules);
  ASSERT_EQ(s.book->compiled.retention_days, 0);
  s.journal_writer = history_journal();
  s.state.profile_dir = folder();
  s.run(s.shortcut(WINDOW_LEFT, NOTEPAD));
  EXPECT_EQ(s.statuses, (Statuses{done("snap left")}));
  EXPECT_FALSE(journal_exists());
}

TEST_F(RuleRunJournalTest, AJournalThatIsAFolderCannotBeWritten) {
  // A folder of the same name stands where the journal file should be, so it cannot be opened for
  // writing. This produces a real write error with no change of permissions, and the snap itself
  // still completes.
  std::filesystem::create_directory(dir_ / "history.jsonl");
  RunScene s;
  s.journal_writer = history_journal();
  s.state.profile_dir = folder();
  s.run(s.shortcut(WINDOW_LEFT, NOTEPAD));
  EXPECT_EQ(s.statuses, (Statuses{final_text("Completed. Could not write local history")}));
}

}  // namespace
}  // namespace pm
