// The window test over a scripted window capture on the fake clock: frames counted at 30 and
// 60 fps for five seconds while the target holds, each way the target can change or the
// capture fail, the stop test, the runtime that cannot be joined, and the one final message,
// sent after everything is closed, released and left, with command_running cleared.
#include "execute/capture/capture_window.h"

#include <gtest/gtest.h>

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
using test::NOTEPAD;
using test::RunScene;
using test::ScriptedWindowCapture;
using test::Status;
using test::WindowScript;

Status success(std::uint32_t frames) { return {window_capture_text(frames), false, false}; }
// Shared by a changed target, a failed capture step, five seconds without a frame and a frame rate
// of zero, so this status alone does not tell which of them happened; the call log does.
const Status CHANGED{std::string(WINDOW_CAPTURE_UNAVAILABLE), true, false};
const Status STOPPED{std::string(CAPTURE_STOPPED), true, false};
const Status NO_RUNTIME{std::string(WINDOWS_CAPTURE_UNAVAILABLE), true, false};

// Setup and teardown in order. The first five entries run up to the start of the session, the last
// three come from the destructors, innermost object first. Tests below split this list at index 5,
// so an entry added before that point moves the split.
const std::vector<std::string> FULL_LIFE = {
    "join runtime", "supported?",    "item for 0x100",
    "open session", "start",         "close session, pool and device",
    "release item", "leave runtime",
};

// One window test of Notepad over a scripted capture, with the scene it runs in.
struct WindowRun {
  // The callback holds `this` and is called when the scripted runtime is destroyed, so a WindowRun
  // has to stay where it was built.
  explicit WindowRun(WindowScript script)
      : capture(std::move(script), [this] { return scene.statuses.size(); }) {}

  void run(std::uint32_t fps = 30) {
    test_window_capture(scene.state, CaptureWindowJob{target, fps}, capture.opener());
  }

  // Comparing the whole list also catches a second message or a missing one.
  void expect_ended_with(const Status& status) {
    EXPECT_EQ(scene.statuses, std::vector<Status>{status});
    // The log has no value here when the runtime was never joined, and that counts as 0. Otherwise
    // 0 means that the runtime was left before the message went out.
    EXPECT_EQ(capture.log.messages_at_release.value_or(0), 0u);
  }

  // The order of these members matters: `target` is initialised from `scene`, so `scene` must be
  // declared first.
  RunScene scene;
  TargetWindow target = scene.target(NOTEPAD);
  ScriptedWindowCapture capture;
};

TEST(WindowCapture, CountsAFramePerPassForFiveSecondsAndReleasesEverythingFirst) {
  struct Case {
    std::uint32_t fps;
    std::uint32_t frames;
    Clock::Duration ends_at;
  };
  // A pass lasts one frame interval rounded up to a microsecond. At 30 fps the 150th pass begins
  // at 149 * 33 334 us = 4.966766 s, still inside the five seconds, and ends at 5.0001 s; at 60
  // fps the 300th begins at 4.983433 s.
  const Case cases[] = {
      {30, 150, 150 * 33'334us},
      {60, 300, 300 * 16'667us},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fps) + " fps");
    WindowRun t{WindowScript{}};
    t.run(c.fps);
    t.expect_ended_with(success(c.frames));
    EXPECT_EQ(t.capture.passes(), c.frames);
    EXPECT_EQ(t.scene.clock.elapsed(), c.ends_at);
    EXPECT_EQ(t.capture.log.calls, FULL_LIFE);
  }
}

TEST(WindowCapture, OnlyPassesWithAFrameCount) {
  WindowScript script;
  script.frames = {std::nullopt, script.size, std::nullopt, std::nullopt, script.size};
  // Past the end of the script every pass gets a frame, so the script is padded beyond the 150
  // passes of a 30 fps run to keep the count at 2.
  for (std::size_t i = 0; i < 200; ++i) script.frames.push_back(std::nullopt);
  WindowRun t{script};
  t.run();
  t.expect_ended_with(success(2));
  EXPECT_EQ(t.capture.passes(), 150u);
}

TEST(WindowCapture, AnyFailureOrChangedTargetEndsUnavailable) {
  const CaptureError no_class{static_cast<std::int32_t>(0x80040111u)};
  struct Case {
    const char* name;
    std::function<void(WindowScript&)> script;
    std::function<void(RunScene&)> at_two_seconds;
    std::vector<std::string> calls;
  };
  const std::vector<std::string> through_start(FULL_LIFE.begin(), FULL_LIFE.begin() + 5);
  // Appends the teardown of a capture that got as far as a session; with `through_start` the
  // result equals FULL_LIFE.
  const auto then_released = [&](std::vector<std::string> calls) {
    calls.insert(calls.end(), FULL_LIFE.begin() + 5, FULL_LIFE.end());
    return calls;
  };
  const Case cases[] = {
      {"capture not supported",
       [](WindowScript& s) { s.supported = false; },
       nullptr,
       {"join runtime", "supported?", "leave runtime"}},
      {"no capture item",
       [&](WindowScript& s) { s.item_error = no_class; },
       nullptr,
       {"join runtime", "supported?", "item for 0x100", "leave runtime"}},
      {"an item without width",
       [](WindowScript& s) { s.size = {0, 600}; },
       nullptr,
       {"join runtime", "supported?", "item for 0x100", "release item", "leave runtime"}},
      {"an item without height",
       [](WindowScript& s) { s.size = {800, 0}; },
       nullptr,
       {"join runtime", "supported?", "item for 0x100", "release item", "leave runtime"}},
      // Without the device conversion, as on a system whose Direct3D lacks it.
      {"no session",
       [&](WindowScript& s) { s.session_error = no_class; },
       nullptr,
       {"join runtime", "supported?", "item for 0x100", "open session", "release item",
        "leave runtime"}},
      {"the capture does not start", [&](WindowScript& s) { s.start_error = no_class; }, nullptr,
       then_released(through_start)},
      {"no frame in five seconds",
       [](WindowScript& s) {
         // 200 empty answers outlast the 150 passes, so the count ends at zero, which is reported
         // as a failure and not as a success with 0 frames.
         for (std::size_t i = 0; i < 200; ++i) s.frames.push_back(std::nullopt);
       },
       nullptr, then_released(through_start)},
      {"a frame of another size",
       [](WindowScript& s) {
         // Two frames match the item's 800 x 600 and the third is 800 x 601: one pixel is enough
         // to end the test, and the frames already counted do not save it.
         s.frames = {s.size, s.size, CaptureSize{s.size.width, s.size.height + 1}};
       },
       nullptr, then_released(through_start)},
      {"a frame whose size cannot be read",
       [&](WindowScript& s) { s.frames = {s.size, std::unexpected(no_class)}; }, nullptr,
       then_released(through_start)},
      {"a retitled target", nullptr,
       [](RunScene& s) { s.desktop.window(NOTEPAD).title = "other.txt - Notepad"; },
       then_released(through_start)},
      {"a deactivated target", nullptr, [](RunScene& s) { s.desktop.set_foreground(test::THIRD); },
       then_released(through_start)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowScript script;
    if (c.script) c.script(script);
    WindowRun t{script};
    // The change has to be scheduled before run(), which returns only when the capture test is
    // over. Cases that fail through the script leave this function empty, and calling an empty one
    // would throw.
    if (c.at_two_seconds)
      t.scene.clock.at(test::FakeClock::START + 2s, [&] { c.at_two_seconds(t.scene); });
    t.run();
    t.expect_ended_with(CHANGED);
    EXPECT_EQ(t.capture.log.calls, c.calls);
  }
}

TEST(WindowCapture, ATargetThatChangedBeforeTheTestIsNeverCaptured) {
  WindowRun t{WindowScript{}};
  // The target loses the foreground before the run, so the log must stop short of "item for
  // 0x100".
  t.scene.desktop.set_foreground(test::THIRD);
  t.run();
  t.expect_ended_with(CHANGED);
  EXPECT_EQ(t.capture.log.calls,
            (std::vector<std::string>{"join runtime", "supported?", "leave runtime"}));
}

TEST(WindowCapture, TheStopTestEndsTheCountAndWinsOverAFailure) {
  struct Case {
    const char* name;
    std::function<void(WindowScript&)> script;
    std::function<void(RunScene&)> stop;
  };
  const Case cases[] = {
      {"Esc", nullptr, [](RunScene& s) { s.flags.stop_requested.set(); }},
      {"a pause", nullptr, [](RunScene& s) { s.flags.paused.set(); }},
      {"the stop controls gone", nullptr,
       [](RunScene& s) { s.flags.stop_controls_active.clear(); }},
      // Esc and the target's change in the same moment: the stop is what the user did.
      {"Esc as the target changes", nullptr,
       [](RunScene& s) {
         // Both changes land in the same clock callback, so the next check finds a stop and a
         // changed target together and must report the stop.
         s.flags.stop_requested.set();
         s.desktop.set_foreground(test::THIRD);
       }},
      {"Esc before the test began", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowScript script;
    if (c.script) c.script(script);
    WindowRun t{script};
    if (c.stop) {
      t.scene.clock.at(test::FakeClock::START + 2s, [&] { c.stop(t.scene); });
    } else {
      // Set before the run, so the log and the pass count of a full life do not apply; just the
      // final message is checked.
      t.scene.flags.stop_requested.set();
    }
    t.run();
    t.expect_ended_with(STOPPED);
    if (c.stop) {
      EXPECT_EQ(t.capture.log.calls, FULL_LIFE);
      // 59 passes end at 59 * 33 334 us = 1.966706 s, so the 60th is the one that crosses two
      // seconds, ending at 2.00004 s.
      EXPECT_EQ(t.capture.passes(), 60u) << "the pass under way at two seconds is the last";
    }
  }
}

TEST(WindowCapture, ARuntimeThatCannotBeJoinedEndsTheTestAtOnce) {
  WindowScript script;
  // The opener returns this error before it creates a runtime object, so no "leave runtime"
  // follows in the log.
  script.runtime_error = CaptureError{static_cast<std::int32_t>(0x80010106u)};
  WindowRun t{script};
  t.run();
  t.expect_ended_with(NO_RUNTIME);
  EXPECT_EQ(t.capture.log.calls, std::vector<std::string>{"join runtime"});
}

TEST(WindowCapture, AFrameRateOfZeroFailsBeforeAnythingIsCaptured) {
  WindowRun t{WindowScript{}};
  t.run(0);
  t.expect_ended_with(CHANGED);
  // The runtime is joined before the rate is rejected, so it must still be left, while support is
  // not even asked for.
  EXPECT_EQ(t.capture.log.calls, (std::vector<std::string>{"join runtime", "leave runtime"}));
}

}  // namespace
}  // namespace pm
