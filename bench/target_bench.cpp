// A target captured and confirmed, as the palette and every step of a run do, over the scripted
// desktop: the cost of the decisions themselves, without the window system's. The same pair
// against Wine's Notepad is measured by the Windows target test, which prints its figure.
#include <benchmark/benchmark.h>

#include <string>

#include "base/fake_clock.h"
#include "execute/fake_desktop.h"
#include "execute/target/target_window.h"

namespace {

using pm::test::FakeClock;
using pm::test::FakeDesktop;

constexpr pm::WindowHandle WINDOW = 0x100;

// A window in the foreground with a focused control, under a rulebook with a few exclusions.
struct Scene {
  explicit Scene(std::string class_name, std::string image_path) {
    desktop.set_environment("SystemRoot", "C:\\Windows");
    desktop.set_environment("ProgramFiles", "C:\\Program Files");
    auto& w = desktop.window(WINDOW);
    w.thread_id = 41;
    w.pid = 40;
    w.class_name = std::move(class_name);
    w.title = "Quarterly report.txt - Notepad";
    desktop.process(40) = {0, std::move(image_path), 133'000'000'000'000'000ULL};
    desktop.set_gui_thread(41, pm::GuiThreadFacts{0, 0x101});
    desktop.set_foreground(WINDOW);
    auto built = pm::build_exclusions(
        {.apps = {"keepass.exe", "mstsc.exe", "regedit.exe"}, .titles = {"private", "password"}});
    if (built) exclusions = *built;
  }
  FakeClock clock;
  FakeDesktop desktop{clock};
  pm::SharedExclusions exclusions;
};

void capture_and_confirm(benchmark::State& state, Scene& scene) {
  for (auto _ : state) {
    auto target = pm::capture_target(scene.desktop, WINDOW, scene.exclusions);
    if (!target) {
      state.SkipWithError("capture refused");
      break;
    }
    auto fresh = pm::confirm_target(scene.desktop, *target, false, true);
    if (!fresh) {
      state.SkipWithError("confirm refused");
      break;
    }
    benchmark::DoNotOptimize(fresh);
  }
}

void BM_CaptureConfirmNotepad(benchmark::State& state) {
  Scene scene("Notepad", "C:\\Windows\\System32\\notepad.exe");
  capture_and_confirm(state, scene);
}
BENCHMARK(BM_CaptureConfirmNotepad);

// Another application: no environment is read to classify it.
void BM_CaptureConfirmOther(benchmark::State& state) {
  Scene scene("Pellmoran.Fixture.1", "C:\\Tools\\fixture.exe");
  capture_and_confirm(state, scene);
}
BENCHMARK(BM_CaptureConfirmOther);

}  // namespace
