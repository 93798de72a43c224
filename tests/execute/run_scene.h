#pragma once
// A desktop for rule runs, all on a fake clock: Notepad, a browser window recognized as Edge, a
// folder window recognized as Explorer, a third application and the palette; a rulebook with
// window, browser and folder rules; scripted workers for the router and the observer whose
// observations follow what the chords sent so far did to the application; and an executor
// state whose journal records and status messages the test reads back whole.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <format>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/fake_clock.h"
#include "execute/executor_state.h"
#include "execute/fake_desktop.h"
#include "execute/fake_notepad.h"
#include "execute/job.h"
#include "execute/loaded_rulebook.h"
#include "execute/run/chord.h"
#include "execute/run/rule_run.h"
#include "execute/run/run_stamps.h"
#include "execute/target/target_window.h"
#include "worker/scripted_spawner.h"

namespace pm {

inline void PrintTo(const Record& r, std::ostream* out) {
  std::string line;
  write_record_json(r, line);
  *out << line;
}

namespace test {

using namespace std::chrono_literals;

inline constexpr WindowHandle PALETTE = 0x900;
inline constexpr WindowHandle NOTEPAD_OTHER_CONTROL = 0x102;
inline constexpr WindowHandle EDGE = 0x300;
inline constexpr WindowHandle EDGE_PAGE = 0x301;
inline constexpr WindowHandle EDGE_ADDRESS = 0x302;
inline constexpr WindowHandle EXPLORER = 0x400;
inline constexpr WindowHandle EXPLORER_VIEW = 0x401;
inline constexpr WindowHandle THIRD = 0x500;

inline constexpr std::uint32_t EDGE_PID = 60, EDGE_THREAD = 61;
inline constexpr std::uint32_t EXPLORER_PID = 70, EXPLORER_THREAD = 71;
inline constexpr std::uint32_t THIRD_PID = 80, THIRD_THREAD = 81;

inline constexpr Rect WORK{0, 0, 1920, 1080};
inline constexpr Rect NORMAL{100, 100, 900, 700};

// Rule indices into RUN_RULES.
enum RuleIndex : std::size_t {
  WINDOW_LEFT = 0,
  WINDOW_MAX = 1,
  WINDOW_MIN = 2,
  EDGE_NEXT_TAB = 3,
  EDGE_ADDRESS_BAR = 4,
  EDGE_TWO_TABS = 5,
  EDGE_LEFT_THEN_NEXT = 6,
  FOLDER_BACK = 7,
  EDGE_LEFT = 8,
};

inline constexpr std::string_view RUN_RULES = R"(version: 1
retention_days: 7
rules:
  - id: window.left
    trigger: {exact: snap left}
    action: snap_left
  - id: window.max
    trigger: {exact: maximize}
    action: maximize
  - id: window.min
    trigger: {exact: minimize}
    action: minimize
  - id: edge.next-tab
    trigger: {exact: next tab}
    when: {app: msedge.exe}
    action: next_tab
  - id: edge.address
    trigger: {exact: address bar}
    when: {app: msedge.exe}
    action: address_bar
  - id: edge.two-tabs
    trigger: {exact: two tabs}
    when: {app: msedge.exe}
    steps: [next_tab, next_tab]
  - id: edge.left-then-next
    trigger: {exact: left then next}
    when: {app: msedge.exe}
    steps: [snap_left, next_tab]
  - id: folder.back
    trigger: {exact: back}
    when: {app: explorer.exe}
    action: go_back
  - id: edge.left
    trigger: {exact: edge left}
    when: {app: msedge.exe}
    action: snap_left
)";

inline SharedRulebook rulebook_of(std::string_view text) {
  auto book = load_rulebook(std::string(text));
  EXPECT_TRUE(book.has_value()) << book.error();
  return book ? *book : nullptr;
}

// What the browser and the folder window show, as the observer worker reports it, and what the
// chords sent to them do.
struct FakeApp {
  std::mutex mutex;
  Observation view;
  // The browser's title follows the selected tab.
  bool title_follows_tab = true;

  [[nodiscard]] Observation observe() {
    std::lock_guard lock(mutex);
    return view;
  }
};

// One status message and whether a command was still running when it was sent.
struct Status {
  std::string text;
  bool urgent = false;
  bool command_running = false;
  friend bool operator==(const Status&, const Status&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Status& s) {
    return out << '"' << s.text << '"' << (s.urgent ? " urgent" : "")
               << (s.command_running ? " while running" : "");
  }
};

inline Status progress(std::size_t i, std::size_t n, Action a) {
  return {progress_text(i, n, a), false, true};
}
inline Status done(std::string_view label) { return {done_text(label), false, false}; }
inline Status final_text(std::string_view text) { return {std::string(text), true, false}; }

class RunScene {
 public:
  // The UI dispatched the command this long before the executor took it.
  static constexpr Clock::Duration DISPATCH_LEAD = 5ms;
  // Wall-clock values at the fake clock's start: 2026-01-01 00:00:00 UTC and 1.2345678 s.
  static constexpr std::uint64_t FILETIME_AT_START = 134'116'992'012'345'678ULL;
  static constexpr std::uint64_t UNIX_SECONDS = 1'767'225'601;
  static constexpr std::uint64_t RUN_AT_START = 1'767'225'601'234'567;

  explicit RunScene(std::string_view rules = RUN_RULES) : book(rulebook_of(rules)) {
    clock.set_system_time_at_start(FILETIME_AT_START);
    flags.stop_controls_active.set();
    flags.command_running.set();
    desktop.set_own_pid(OWN_PID);
    desktop.set_environment("SystemRoot", "C:\\Windows");
    desktop.set_environment("ProgramFiles(x86)", "C:\\Program Files (x86)");
    add_window(NOTEPAD, NOTEPAD_PID, NOTEPAD_THREAD, "Notepad", "notes.txt - Notepad",
               "C:\\Windows\\System32\\notepad.exe", NOTEPAD_EDIT);
    add_window(EDGE, EDGE_PID, EDGE_THREAD, "Chrome_WidgetWin_1", "Tab 0 - Microsoft Edge",
               "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe", EDGE_PAGE);
    add_window(EXPLORER, EXPLORER_PID, EXPLORER_THREAD, "CabinetWClass", "Documents",
               "C:\\Windows\\explorer.exe", EXPLORER_VIEW);
    add_window(THIRD, THIRD_PID, THIRD_THREAD, "Other", "Other app", "C:\\Tools\\other.exe", 0);
    desktop.window(PALETTE).pid = OWN_PID;
    desktop.set_foreground(NOTEPAD);

    app.view.tab = 0;
    app.view.tabs = 3;
    app.view.tab_set = 0xAB;
    app.view.folder = 11;
    app.view.parent = 10;
    desktop.on_input([this] { chord_arrived(); });
    spawner.script = [this](const RequestFrame& f) { return answer_request(f); };
  }

  // A snapshot of `w` as the UI would have taken it, under the rulebook's exclusions, with
  // `w` in front from now on.
  [[nodiscard]] TargetWindow target(WindowHandle w) {
    desktop.set_foreground(w);
    auto t = capture_target(desktop, w, book->compiled.exclusions);
    EXPECT_TRUE(t.has_value()) << t.error();
    return t.value_or(TargetWindow{});
  }

  [[nodiscard]] RunJob job(std::size_t rule, WindowHandle w, TriggerKind trigger,
                           std::optional<std::string> text = std::nullopt) {
    return RunJob{target(w), std::move(text), clock.now() - DISPATCH_LEAD, book, rule, trigger};
  }
  [[nodiscard]] RunJob shortcut(std::size_t rule, WindowHandle w) {
    return job(rule, w, TriggerKind::Shortcut);
  }
  // A palette run whose palette has just given the foreground back: the palette is in front
  // until `back_after`, then `w`.
  [[nodiscard]] RunJob palette(std::size_t rule, WindowHandle w, Clock::Duration back_after = 0ms) {
    RunJob j = job(rule, w, TriggerKind::Palette);
    desktop.set_foreground(PALETTE);
    desktop.foreground_at(clock.now() + back_after, w);
    return j;
  }

  void run(RunJob j) { run_rule(state, std::move(j)); }

  // The record of a step of the rule at `rule`, begun at the run's start second.
  [[nodiscard]] Record record(std::size_t rule, std::uint64_t step, TriggerKind trigger,
                              Outcome outcome, std::optional<std::uint64_t> dispatch_us,
                              std::uint64_t elapsed_us) const {
    const CompiledRule& r = book->compiled.rules.at(rule);
    return Record{UNIX_SECONDS, RUN_AT_START, book->compiled.fingerprint,
                  r.id,         step,         r.steps.at(step - 1),
                  trigger,      outcome,      dispatch_us,
                  elapsed_us};
  }

  // Microseconds from dispatch to `after` past the fake clock's start.
  [[nodiscard]] static std::uint64_t us(Clock::Duration after) {
    return micros_between(FakeClock::START - DISPATCH_LEAD, FakeClock::START + after);
  }

  // Observe requests the observer worker was sent.
  [[nodiscard]] std::size_t observations() {
    std::size_t n = 0;
    for (std::size_t c = 0; c < spawner.spawned(); ++c) {
      for (std::size_t i = 0; i < spawner.requests_seen(c); ++i) {
        n += std::holds_alternative<ObserveRequest>(spawner.request(c, i).body) ? 1 : 0;
      }
    }
    return n;
  }
  // Nothing reached a window: no placement call and no key.
  [[nodiscard]] bool nothing_sent() const {
    return desktop.position_calls().empty() && desktop.show_calls().empty() &&
           desktop.input_calls().empty();
  }

  FakeClock clock;
  FakeDesktop desktop{clock};
  StopFlags flags;
  ScriptedSpawner spawner{clock};
  SharedRulebook book;
  FakeApp app;

  // How the router answers a Route; by default with the rule of the typed text's position in
  // the rulebook, found by its exact phrase.
  std::function<Response(const RequestFrame&)> route = [this](const RequestFrame& f) {
    const auto& text = std::get<RouteRequest>(f.body).text;
    const auto& rules = book->compiled.rules;
    for (std::size_t i = 0; i < rules.size(); ++i) {
      if (rules[i].label == text) return answer(f.serial, RouteReply{RouteOutcome::unique(i)});
    }
    return answer(f.serial, RouteReply{RouteOutcome::of(RouteKind::Unknown)});
  };
  // How the observer answers an Observe; by default with what the application shows, after
  // `observe_delay`.
  std::function<Response(const RequestFrame&)> observe = [this](const RequestFrame& f) {
    return answer(f.serial, ViewReply{app.observe()}, observe_delay);
  };
  Clock::Duration observe_delay = 0ms;
  // How long a chord takes to show in the application.
  Clock::Duration chord_delay = 0ms;

  // The journal: every record the run wrote; `journal_fails` refuses them all. With
  // `journal_writer` set, records go there instead.
  std::vector<Record> records;
  bool journal_fails = false;
  JournalWriter journal_writer;
  std::function<void()> on_journal;
  std::vector<Status> statuses;

  ExecutorState state{
      ExecutorPorts{desktop,
                    clock,
                    flags,
                    spawner,
                    spawner,
                    PALETTE,
                    [this](std::string_view folder, const Record& r,
                           std::uint16_t retention_days) -> IoResult<void> {
                      if (on_journal) on_journal();
                      if (journal_writer) return journal_writer(folder, r, retention_days);
                      if (journal_fails) {
                        return std::unexpected(IoError::from_os(28));
                      }
                      records.push_back(r);
                      return {};
                    },
                    {}},
      [this](std::string text, bool urgent) {
        statuses.push_back({std::move(text), urgent, flags.command_running.is_set()});
      },
      "profile"};

 private:
  void add_window(WindowHandle w, std::uint32_t pid, std::uint32_t thread, std::string cls,
                  std::string title, std::string image, WindowHandle focus) {
    auto& f = desktop.window(w);
    f.pid = pid;
    f.thread_id = thread;
    f.class_name = std::move(cls);
    f.title = std::move(title);
    f.rect = NORMAL;
    f.normal = NORMAL;
    f.work_area = WORK;
    f.apply_delay = 15ms;
    desktop.process(pid) = {0, std::move(image), 1000 + pid};
    desktop.set_gui_thread(thread, GuiThreadFacts{0, focus});
  }

  Response answer_request(const RequestFrame& f) {
    if (const auto* load = std::get_if<LoadRequest>(&f.body)) {
      const auto compiled = compile_rulebook(load->text);
      return answer(f.serial, LoadedReply{compiled ? compiled->fingerprint : 0});
    }
    if (std::holds_alternative<RouteRequest>(f.body)) return route(f);
    return observe(f);
  }

  // What a whole chord does to the application it reaches.
  void chord_arrived() {
    const auto calls = desktop.input_calls();
    const std::vector<KeyEvent>& sent = calls.back();
    const auto is = [&](Action a) {
      const auto chord = chord_events(a);
      return chord && std::ranges::equal(chord->all(), sent);
    };
    std::function<void()> effect;
    if (is(Action::next_tab)) {
      effect = [this] {
        std::uint32_t tab = 0;
        bool retitle = false;
        {
          std::lock_guard lock(app.mutex);
          app.view.tab = (*app.view.tab + 1) % app.view.tabs;
          tab = *app.view.tab;
          retitle = app.title_follows_tab;
        }
        if (retitle) desktop.window(EDGE).title = std::format("Tab {} - Microsoft Edge", tab);
      };
    } else if (is(Action::address_bar)) {
      effect = [this] {
        {
          std::lock_guard lock(app.mutex);
          app.view.focus = FocusKind::Address;
          app.view.editable = true;
        }
        desktop.set_gui_thread(EDGE_THREAD, GuiThreadFacts{0, EDGE_ADDRESS});
      };
    } else if (is(Action::go_back)) {
      effect = [this] {
        {
          std::lock_guard lock(app.mutex);
          app.view.folder = 12;
        }
        desktop.window(EXPLORER).title = "Downloads";
      };
    }
    if (!effect) return;
    if (chord_delay == 0ms) {
      effect();
    } else {
      clock.at(clock.now() + chord_delay, std::move(effect));
    }
  }
};

}  // namespace test
}  // namespace pm
