#pragma once
// The window test: five seconds of Windows.Graphics.Capture of the target window, counting its
// frames while the target stays the foreground window with its title, class and size, ended by
// one status message.
#include <chrono>
#include <cstdint>
#include <expected>

#include "base/clock.h"
#include "execute/capture/capture_error.h"
#include "execute/capture/capture_window_source.h"
#include "execute/desktop.h"
#include "execute/executor_state.h"
#include "execute/job.h"
#include "execute/stop/stop_flags.h"
#include "execute/target/target_window.h"

namespace pm {

// Starts the session and counts frames until five seconds have passed on `clock` or the stop
// test holds, each pass paced to `interval`. The target must be confirmed before the start and
// in every pass, and every frame must be of `item_size`; otherwise the count is lost.
[[nodiscard]] std::expected<std::uint32_t, CaptureError> count_capture_frames(
    const Desktop& desktop, const TargetWindow& target, WindowCaptureSession& session,
    CaptureSize item_size, Clock& clock, const StopFlags& flags,
    std::chrono::microseconds interval);

// The whole test for the job's target and frame rate, on the executor thread: the Windows
// Runtime is joined, the target captured, counted and everything released, the runtime left,
// then command_running is cleared and one message sent.
void test_window_capture(ExecutorState& state, const CaptureWindowJob& job,
                         const OpenWindowCapture& open);

}  // namespace pm
