#pragma once
// The monitor test: five seconds of one monitor's desktop duplication, counting the frames, the
// changed regions copied on the graphics device and the frames the system coalesced, ended by
// one status message. Nothing is read back from the device.
#include <chrono>
#include <cstdint>
#include <expected>

#include "base/clock.h"
#include "execute/capture/capture_display_source.h"
#include "execute/capture/capture_error.h"
#include "execute/desktop.h"
#include "execute/executor_state.h"
#include "execute/job.h"
#include "execute/stop/stop_flags.h"

namespace pm {

// The largest frame metadata the test accepts: 16 MiB.
inline constexpr std::uint32_t CAPTURE_METADATA_LIMIT = 16'777'216;

struct DisplayCounts {
  std::uint32_t frames = 0;
  std::uint32_t regions = 0;
  std::uint32_t skipped = 0;
  friend bool operator==(const DisplayCounts&, const DisplayCounts&) = default;
};

// Whether a changed rectangle may be copied out of a frame of `width` by `height`: it has an
// area and lies wholly within the frame, since the copy would otherwise read outside the
// texture.
[[nodiscard]] bool capture_region_fits(const Rect& region, std::uint32_t width,
                                       std::uint32_t height) noexcept;

// The frame loop: until five seconds have passed on `clock` or the stop test holds, each pass
// takes a frame (the first copied whole, later ones by their changed rectangles) and is paced
// to `interval`. A failure discards the counts.
[[nodiscard]] std::expected<DisplayCounts, CaptureError> count_display_frames(
    DisplayDuplication& duplication, const Desktop& desktop, Clock& clock, const StopFlags& flags,
    std::chrono::microseconds interval);

// The whole test for the job's monitor and frame rate, on the executor thread: the duplication
// is opened, counted and released, then command_running is cleared and one message sent.
void test_display_capture(ExecutorState& state, const CaptureDisplayJob& job,
                          const OpenDisplayDuplication& open);

}  // namespace pm
