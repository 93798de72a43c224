// The monitor test over a scripted duplication on the fake clock: what is counted and copied
// frame by frame, which rectangles end the test (one reaching past the frame's edge among
// them), the pace at 30 and 60 fps, the five seconds, the stop test and the one final message,
// sent after everything is released and command_running is cleared.
#include "execute/capture/capture_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "execute/capture/capture_scripted_sources.h"
#include "execute/capture/capture_texts.h"
#include "execute/run_scene.h"

namespace pm {
namespace {

using namespace std::chrono_literals;
using test::CaptureLog;
using test::changed;
using test::RunScene;
using test::ScriptedDuplication;
using test::ScriptedFrame;
using test::Status;

constexpr MonitorHandle MONITOR = 0x10001;

Status success(std::uint32_t frames, std::uint32_t regions, std::uint32_t skipped) {
  return {display_capture_text(frames, regions, skipped), false, false};
}
const Status UNAVAILABLE{std::string(DISPLAY_CAPTURE_UNAVAILABLE), true, false};
const Status STOPPED{std::string(CAPTURE_STOPPED), true, false};

// A frame whose metadata is `bytes` long and names no rectangle.
ScriptedFrame with_metadata(std::uint32_t bytes) {
  ScriptedFrame f;
  f.frame.metadata_bytes = bytes;
  return f;
}

// Frames that keep arriving, `after` into each acquire, with nothing changed.
std::deque<ScriptedFrame> steady_frames(std::size_t n, Clock::Duration after) {
  ScriptedFrame f;
  f.arrives_after = after;
  return std::deque<ScriptedFrame>(n, f);
}

// One monitor test over a scripted duplication, with the scene it runs in.
struct DisplayRun {
  // Runs the test for MONITOR at `fps` over `script`.
  void run(std::deque<ScriptedFrame> script, std::uint32_t fps = 30) {
    test_display_capture(scene.state, CaptureDisplayJob{MONITOR, fps},
                         [&](MonitorHandle monitor)
                             -> std::expected<std::unique_ptr<DisplayDuplication>, CaptureError> {
                           opened.push_back(monitor);
                           if (open_error) return std::unexpected(*open_error);
                           return std::make_unique<ScriptedDuplication>(
                               scene.clock, std::move(script), log,
                               [this] { return scene.statuses.size(); });
                         });
  }

  // The one message, and everything released before it.
  void expect_ended_with(const Status& status) {
    EXPECT_EQ(scene.statuses, std::vector<Status>{status});
    if (!opened.empty() && !open_error) {
      EXPECT_EQ(log.messages_at_release, 0u);
    }
  }

  [[nodiscard]] std::size_t calls_starting(std::string_view prefix) const {
    return static_cast<std::size_t>(std::ranges::count_if(
        log.calls, [&](const std::string& c) { return c.starts_with(prefix); }));
  }

  RunScene scene;
  CaptureLog log;
  std::vector<MonitorHandle> opened;
  std::optional<CaptureError> open_error;
};

TEST(DisplayCapture, CountsFramesRegionsAndSkippedOrFailsOnAnyBadRectangle) {
  const ScriptedFrame first;
  ScriptedFrame pointer_only;
  pointer_only.frame.accumulated_frames = 0;
  ScriptedFrame access_lost;
  access_lost.acquire_error = CaptureError{test::E_ACCESS_LOST};
  ScriptedFrame rects_unreadable = changed({{0, 0, 1, 1}});
  rects_unreadable.rects_error = CaptureError{test::E_ACCESS_LOST};
  ScriptedFrame release_fails;
  release_fails.release_error = CaptureError{test::E_ACCESS_LOST};
  struct Case {
    const char* name;
    std::deque<ScriptedFrame> script;
    Status ends_with;
  };
  const Case cases[] = {
      // The first frame of a duplication arrives at once; afterwards every acquire times out.
      {"a still screen", {first}, success(1, 0, 0)},
      {"a frame with no change", {first, with_metadata(0)}, success(2, 0, 0)},
      {"moves, dirty rectangles and coalesced frames",
       {first, changed({{0, 0, 10, 10}, {10, 10, 20, 20}}, 3), changed({{1900, 1060, 1920, 1080}}),
        pointer_only},
       success(4, 3, 2)},
      {"the whole frame, to the pixel", {first, changed({{0, 0, 1920, 1080}})}, success(2, 1, 0)},
      // The first frame is copied whole; its metadata is never read.
      {"a bad rectangle on the first frame", {changed({{-5, 0, 10, 10}})}, success(1, 0, 0)},
      {"a rectangle past the right edge",
       {first, changed({{0, 0, 10, 10}, {1900, 0, 1921, 10}})},
       UNAVAILABLE},
      {"a rectangle past the bottom edge", {first, changed({{0, 1070, 10, 1081}})}, UNAVAILABLE},
      {"a negative left", {first, changed({{-1, 0, 10, 10}})}, UNAVAILABLE},
      {"a negative top", {first, changed({{0, -1, 10, 10}})}, UNAVAILABLE},
      {"no width", {first, changed({{5, 5, 5, 10}})}, UNAVAILABLE},
      {"no height", {first, changed({{5, 5, 10, 5}})}, UNAVAILABLE},
      {"inverted", {first, changed({{10, 10, 5, 5}})}, UNAVAILABLE},
      {"metadata of exactly 16 MiB",
       {first, with_metadata(CAPTURE_METADATA_LIMIT)},
       success(2, 0, 0)},
      {"metadata above 16 MiB", {first, with_metadata(CAPTURE_METADATA_LIMIT + 1)}, UNAVAILABLE},
      {"the duplication is lost", {first, access_lost}, UNAVAILABLE},
      {"the rectangles cannot be read", {first, rects_unreadable}, UNAVAILABLE},
      {"the frame cannot be released", {first, release_fails}, UNAVAILABLE},
      {"no frame at all", {}, UNAVAILABLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayRun t;
    t.run(c.script);
    t.expect_ended_with(c.ends_with);
    EXPECT_EQ(t.opened, std::vector<MonitorHandle>{MONITOR});
  }
}

TEST(DisplayCapture, CopiesTheFirstFrameWholeAndLaterOnlyUpToABadRectangle) {
  DisplayRun t;
  t.run({ScriptedFrame{}, changed({{0, 0, 10, 10}, {0, 0, 1920, 1081}, {20, 20, 30, 30}})});
  const std::vector<std::string> expected = {
      "acquire 33ms",
      "copy whole frame",
      "release",
      "acquire 33ms",
      "rects of 48 bytes",
      "copy 0,0,10,10",
      "dropped while holding a frame",
  };
  EXPECT_EQ(t.log.calls, expected);
  t.expect_ended_with(UNAVAILABLE);
}

TEST(DisplayCapture, PacesEachPassToTheFrameIntervalForFiveSeconds) {
  struct Case {
    std::uint32_t fps;
    Clock::Duration arrives_after;
    const char* acquire;
    std::uint32_t frames;
    Clock::Duration ends_at;
  };
  const Case cases[] = {
      // 150 passes of 33 334 us: the last begins at 4.966766 s.
      {30, 0ms, "acquire 33ms", 150, 150 * 33'334us},
      {30, 20ms, "acquire 33ms", 150, 150 * 33'334us},
      {60, 0ms, "acquire 16ms", 300, 300 * 16'667us},
      // A frame that takes longer than the interval is not followed by any sleep.
      {30, 40ms, "acquire 33ms", 125, 125 * 40ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fps) + " fps");
    DisplayRun t;
    t.run(steady_frames(400, c.arrives_after), c.fps);
    t.expect_ended_with(success(c.frames, 0, 0));
    EXPECT_EQ(t.calls_starting("acquire"), c.frames);
    EXPECT_EQ(t.calls_starting(c.acquire), c.frames);
    EXPECT_EQ(t.scene.clock.elapsed(), c.ends_at);
  }
}

TEST(DisplayCapture, ATimeoutIsRetriedAtOnceAndCountsNothing) {
  DisplayRun t;
  t.run({ScriptedFrame{}});
  // After the first pass (33.334 ms) only timeouts of 33 ms follow, back to back, until the
  // five seconds are over: 151 of them.
  EXPECT_EQ(t.calls_starting("acquire"), 152u);
  EXPECT_EQ(t.scene.clock.elapsed(), 33'334us + 151 * 33ms);
  t.expect_ended_with(success(1, 0, 0));
}

TEST(DisplayCapture, TheStopTestEndsTheLoopAndWinsOverAFailure) {
  struct Case {
    const char* name;
    std::function<void(RunScene&)> at_two_seconds;
    Status ends_with;
  };
  const Case cases[] = {
      {"Esc", [](RunScene& s) { s.flags.stop_requested.set(); }, STOPPED},
      {"a pause", [](RunScene& s) { s.flags.paused.set(); }, STOPPED},
      {"the stop controls gone", [](RunScene& s) { s.flags.stop_controls_active.clear(); },
       STOPPED},
      {"a locked workstation", [](RunScene& s) { s.desktop.set_input_desktop_name(u"Winlogon"); },
       UNAVAILABLE},
      {"a remote session", [](RunScene& s) { s.desktop.set_remote_session(true); }, UNAVAILABLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayRun t;
    t.scene.clock.at(test::FakeClock::START + 2s, [&] { c.at_two_seconds(t.scene); });
    t.run(steady_frames(400, 0ms));
    t.expect_ended_with(c.ends_with);
    // The pass under way at two seconds is the last.
    EXPECT_LE(t.scene.clock.elapsed(), 2s + 33'334us);
    EXPECT_EQ(t.calls_starting("acquire"), 60u);
  }
}

TEST(DisplayCapture, ASetUpThatFailsReportsUnavailableUnlessAStopCameMeanwhile) {
  DisplayRun failed;
  failed.open_error = CaptureError{static_cast<std::int32_t>(0x80004001u)};
  failed.run({});
  failed.expect_ended_with(UNAVAILABLE);

  DisplayRun stopped;
  stopped.open_error = CaptureError{};
  stopped.scene.flags.stop_requested.set();
  stopped.run({});
  stopped.expect_ended_with(STOPPED);
}

TEST(DisplayCapture, AFrameRateOfZeroFailsWithoutOpeningAnything) {
  DisplayRun t;
  t.run({ScriptedFrame{}}, 0);
  t.expect_ended_with(UNAVAILABLE);
  EXPECT_TRUE(t.opened.empty());
}

}  // namespace
}  // namespace pm
