// dispatch_us of a rule run over the scripted desktop: the time from the command's dispatch to
// the moment the system accepted its window action, as the journal records it. The clock is the
// real monotonic one, except that every sleep of the run is skipped and counted as if it had
// been slept, so the figure is the run's own work on top of its waits (none for a rule
// shortcut, the focus return for a palette run). Both report the median and the 99th
// percentile of dispatch_us less those waits, and the waits themselves.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "execute/executor_state.h"
#include "execute/fake_desktop.h"
#include "execute/loaded_rulebook.h"
#include "execute/run/rule_run.h"
#include "execute/target/target_window.h"

namespace {

using namespace std::chrono_literals;

// Real time plus every sleep that was skipped.
class SkippingClock final : public pm::Clock {
 public:
  [[nodiscard]] TimePoint now() const noexcept override {
    return std::chrono::steady_clock::now() + skipped_;
  }
  void sleep(Duration d) override { skipped_ += d; }
  [[nodiscard]] std::uint64_t tick_count() const noexcept override {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch()).count());
  }
  [[nodiscard]] std::uint64_t system_time() const noexcept override {
    return 134'116'992'000'000'000ULL +
           static_cast<std::uint64_t>(
               std::chrono::duration_cast<std::chrono::nanoseconds>(now().time_since_epoch())
                   .count() /
               100);
  }
  [[nodiscard]] bool wait_for(std::condition_variable&, std::unique_lock<std::mutex>&, Duration d,
                              const std::function<bool()>& ready) override {
    if (!ready()) skipped_ += d;
    return ready();
  }

 private:
  Duration skipped_{};
};

// No worker is started by a rule shortcut or a palette row of a window rule.
class NoSpawner final : public pm::Spawner {
 public:
  std::expected<pm::SpawnedChild, std::string> spawn() override {
    return std::unexpected(std::string("no worker in this benchmark"));
  }
};

constexpr pm::WindowHandle NOTEPAD = 0x100;
constexpr pm::WindowHandle PALETTE = 0x900;
constexpr std::uint32_t NOTEPAD_PID = 40;
constexpr std::uint32_t NOTEPAD_THREAD = 41;

constexpr std::string_view RULES = R"(version: 1
rules:
  - id: window.left
    trigger: {exact: snap left}
    action: snap_left
  - id: window.right
    trigger: {exact: snap right}
    action: snap_right
)";

struct Bench {
  Bench() {
    desktop.set_own_pid(7);
    desktop.set_environment("SystemRoot", "C:\\Windows");
    auto& w = desktop.window(NOTEPAD);
    w.pid = NOTEPAD_PID;
    w.thread_id = NOTEPAD_THREAD;
    w.class_name = "Notepad";
    w.title = "notes.txt - Notepad";
    w.rect = pm::Rect{100, 100, 900, 700};
    w.normal = w.rect;
    w.work_area = pm::Rect{0, 0, 1920, 1080};
    w.apply_delay = 15ms;
    desktop.process(NOTEPAD_PID) = {0, "C:\\Windows\\System32\\notepad.exe", 1040};
    desktop.set_gui_thread(NOTEPAD_THREAD, pm::GuiThreadFacts{0, 0x101});
    desktop.set_foreground(NOTEPAD);
    flags.stop_controls_active.set();
    auto loaded = pm::load_rulebook(std::string(RULES));
    if (loaded) book = *loaded;
    auto captured = pm::capture_target(desktop, NOTEPAD, book->compiled.exclusions);
    if (captured) target = *captured;
  }

  // One run of the rule at `rule`; its step's dispatch_us, or none.
  std::optional<std::uint64_t> run(std::size_t rule, pm::TriggerKind trigger,
                                   pm::Clock::Duration focus_back_after) {
    if (trigger == pm::TriggerKind::Palette) {
      desktop.set_foreground(PALETTE);
      desktop.foreground_at(clock.now() + focus_back_after, NOTEPAD);
    }
    flags.command_running.set();
    dispatch_us.reset();
    pm::run_rule(state, pm::RunJob{target, std::nullopt, clock.now(), book, rule, trigger});
    return dispatch_us;
  }

  SkippingClock clock;
  pm::test::FakeDesktop desktop{clock};
  pm::StopFlags flags;
  NoSpawner spawner;
  pm::SharedRulebook book;
  pm::TargetWindow target;
  std::optional<std::uint64_t> dispatch_us;
  pm::ExecutorState state{pm::ExecutorPorts{desktop,
                                            clock,
                                            flags,
                                            spawner,
                                            spawner,
                                            PALETTE,
                                            [this](std::string_view, const pm::Record& r,
                                                   std::uint16_t) -> pm::IoResult<void> {
                                              dispatch_us = r.dispatch_us;
                                              return {};
                                            },
                                            {}},
                          [](std::string, bool) {}, "profile"};
};

void report(benchmark::State& state, std::vector<double> samples, double waits_us) {
  if (samples.empty()) return state.SkipWithError("no step was accepted");
  std::sort(samples.begin(), samples.end());
  const auto at = [&](double q) {
    return samples[std::min(samples.size() - 1, static_cast<std::size_t>(q * samples.size()))];
  };
  state.counters["waits_us"] = waits_us;
  state.counters["dispatch_p50_us"] = at(0.50) - waits_us;
  state.counters["dispatch_p99_us"] = at(0.99) - waits_us;
}

void run_bench(benchmark::State& state, pm::TriggerKind trigger, pm::Clock::Duration focus_back) {
  Bench bench;
  std::vector<double> samples;
  samples.reserve(1 << 16);
  std::size_t rule = 0;
  for (auto _ : state) {
    // Left and right in turn, so that every run moves the window.
    const auto dispatch_us = bench.run(rule, trigger, focus_back);
    rule ^= 1;
    if (!dispatch_us) return state.SkipWithError("the step was not accepted");
    samples.push_back(static_cast<double>(*dispatch_us));
  }
  report(state, std::move(samples), std::chrono::duration<double, std::micro>(focus_back).count());
}

void BM_ShortcutWindowActionDispatch(benchmark::State& state) {
  run_bench(state, pm::TriggerKind::Shortcut, 0ms);
}
BENCHMARK(BM_ShortcutWindowActionDispatch)->MinTime(1.0);

// The palette gives the foreground back 60 ms after the dispatch.
void BM_PaletteWindowActionDispatch(benchmark::State& state) {
  run_bench(state, pm::TriggerKind::Palette, 60ms);
}
BENCHMARK(BM_PaletteWindowActionDispatch)->MinTime(1.0);

}  // namespace
