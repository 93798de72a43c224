#include "execute/capture/capture_window.h"

#include <memory>
#include <string>

#include "execute/capture/capture_pacing.h"
#include "execute/capture/capture_texts.h"

namespace pm {

namespace {

// Capture follows the target only while it is the same foreground window; its title must not
// change either, and the focused control does not matter.
bool target_holds(const Desktop& desktop, const TargetWindow& target) {
  return confirm_target(desktop, target, false, false).has_value();
}

// Everything between joining the runtime and leaving it; all it creates is released on return.
std::expected<std::uint32_t, CaptureError> capture_target_frames(WindowCaptureRuntime& runtime,
                                                                 const ExecutorPorts& ports,
                                                                 const CaptureWindowJob& job) {
  const auto interval = capture_frame_interval(job.fps);
  if (!interval) return std::unexpected(CaptureError{});
  if (!runtime.capture_supported() || ports.flags.halts_commands())
    return std::unexpected(CaptureError{});
  if (!target_holds(ports.desktop, job.target)) return std::unexpected(CaptureError{});
  auto item = runtime.item_for(job.target.hwnd);
  if (!item) return std::unexpected(item.error());
  const CaptureSize size = (*item)->size();
  if (size.width < 1 || size.height < 1) return std::unexpected(CaptureError{});
  auto session = (*item)->open_session();
  if (!session) return std::unexpected(session.error());
  return count_capture_frames(ports.desktop, job.target, **session, size, ports.clock, ports.flags,
                              *interval);
}

}  // namespace

std::expected<std::uint32_t, CaptureError> count_capture_frames(
    const Desktop& desktop, const TargetWindow& target, WindowCaptureSession& session,
    CaptureSize item_size, Clock& clock, const StopFlags& flags,
    std::chrono::microseconds interval) {
  if (!target_holds(desktop, target) || flags.halts_commands())
    return std::unexpected(CaptureError{});
  if (auto started = session.start(); !started) return std::unexpected(started.error());
  const Clock::TimePoint start = clock.now();
  std::uint32_t frames = 0;
  for (;;) {
    if (flags.halts_commands()) return frames;
    const Clock::TimePoint pass_start = clock.now();
    if (!target_holds(desktop, target)) return std::unexpected(CaptureError{});
    auto frame = session.next_frame();
    if (!frame) return std::unexpected(frame.error());
    if (*frame) {
      // A resized target no longer fills the pool's frames as it did.
      if (**frame != item_size) return std::unexpected(CaptureError{});
      ++frames;
    }
    pace_capture_pass(clock, pass_start, interval);
    if (clock.now() - start >= CAPTURE_TEST_SECONDS) return frames;
  }
}

void test_window_capture(ExecutorState& state, const CaptureWindowJob& job,
                         const OpenWindowCapture& open) {
  StopFlags& flags = state.ports.flags;
  auto runtime = open();
  if (!runtime) {
    flags.command_running.clear();
    state.notify(WINDOWS_CAPTURE_UNAVAILABLE, true);
    return;
  }
  const auto frames = capture_target_frames(**runtime, state.ports, job);
  // Leaves the runtime, after the item, the session, the pool and the device are gone.
  runtime->reset();
  flags.command_running.clear();
  if (flags.halts_commands()) {
    state.notify(CAPTURE_STOPPED, true);
  } else if (!frames || *frames == 0) {
    state.notify(WINDOW_CAPTURE_UNAVAILABLE, true);
  } else {
    state.notify(window_capture_text(*frames), false);
  }
}

}  // namespace pm
