/*
 * Measures how one monitor delivers frames and reports the result in one message.
 * test_display_capture opens the duplication and hands it to the frame loop, which acquires,
 * copies, counts and releases one frame per pass. A frame must be released before the next pass
 * acquires another. Errors travel up as codes and end as a single failure text, while a stop
 * request outranks both errors and counts.
 */
#include "execute/capture/capture_display.h"

#include <limits>
#include <string>

#include "execute/capture/capture_pacing.h"
#include "execute/capture/capture_texts.h"
#include "execute/target/input_desktop.h"

namespace pm {

namespace {

// Counts are 32-bit; a system that reports absurd accumulations must not wrap them round.
void add_saturating(std::uint32_t& total, std::uint32_t more) noexcept {
  // Comparing with the room left avoids the overflow itself: at a total of 4294967290 there is
  // room for 5, so adding 10 gives the maximum.
  total = more > std::numeric_limits<std::uint32_t>::max() - total
              ? std::numeric_limits<std::uint32_t>::max()
              : total + more;
}

// Copies every changed rectangle of the held frame, or fails at the first that does not fit.
std::expected<std::uint32_t, CaptureError> copy_changed_regions(DisplayDuplication& duplication,
                                                                const DisplayFrame& frame) {
  // A frame without metadata has no changed rectangles, so it adds no regions but still counts as
  // a frame.
  if (frame.metadata_bytes == 0) return 0u;
  // Checked before the size is passed on, because the buffers for the rectangles are sized from
  // it.
  if (frame.metadata_bytes > CAPTURE_METADATA_LIMIT) return std::unexpected(CaptureError{});
  auto rects = duplication.changed_rects(frame.metadata_bytes);
  if (!rects) return std::unexpected(rects.error());
  std::uint32_t copied = 0;
  for (const Rect& region : *rects) {
    if (!capture_region_fits(region, frame.width, frame.height))
      return std::unexpected(CaptureError{});
    duplication.copy_region(region);
    ++copied;
  }
  return copied;
}

}  // namespace

bool capture_region_fits(const Rect& region, std::uint32_t width, std::uint32_t height) noexcept {
  // The signed tests come first: with left and top at least 0 and a positive area, right and
  // bottom are positive, so the casts cannot turn a negative number into a huge one.
  return region.left >= 0 && region.top >= 0 && region.right > region.left &&
         region.bottom > region.top && static_cast<std::uint32_t>(region.right) <= width &&
         static_cast<std::uint32_t>(region.bottom) <= height;
}

std::expected<DisplayCounts, CaptureError> count_display_frames(
    DisplayDuplication& duplication, const Desktop& desktop, Clock& clock, const StopFlags& flags,
    std::chrono::microseconds interval) {
  const std::chrono::milliseconds timeout = capture_acquire_timeout(interval);
  const Clock::TimePoint start = clock.now();
  DisplayCounts counts;
  bool copy_made = false;
  for (;;) {
    // Time and stop are tested only between passes, so a pass that has begun finishes its wait and
    // pacing first.
    if (clock.now() - start >= CAPTURE_TEST_SECONDS || flags.halts_commands()) return counts;
    // The secure desktop of a lock or a credential prompt is never captured.
    if (!input_desktop_is_default(desktop)) return std::unexpected(CaptureError{});
    const Clock::TimePoint pass_start = clock.now();
    auto frame = duplication.acquire_frame(timeout);
    if (!frame) return std::unexpected(frame.error());
    // A still screen: the wait itself took the pass's time.
    if (!*frame) continue;
    // The first frame fills the copy texture, which changed rectangles can then update. It adds
    // nothing to the region count.
    if (!copy_made) {
      if (auto copied = duplication.copy_whole_frame(); !copied)
        return std::unexpected(copied.error());
      copy_made = true;
    } else {
      auto copied = copy_changed_regions(duplication, **frame);
      if (!copied) return std::unexpected(copied.error());
      add_saturating(counts.regions, *copied);
    }
    add_saturating(counts.frames, 1);
    // One of the accumulated updates is the frame itself, so 3 means 2 skipped. The test for 0
    // keeps a pointer-only frame from wrapping the subtraction.
    if ((*frame)->accumulated_frames > 0)
      add_saturating(counts.skipped, (*frame)->accumulated_frames - 1);
    if (auto released = duplication.release_frame(); !released)
      return std::unexpected(released.error());
    pace_capture_pass(clock, pass_start, interval);
  }
}

void test_display_capture(ExecutorState& state, const CaptureDisplayJob& job,
                          const OpenDisplayDuplication& open) {
  // Starts out as a failure, so a frame rate without an interval is reported as unavailable
  // without opening anything.
  std::expected<DisplayCounts, CaptureError> counts = std::unexpected(CaptureError{});
  if (const auto interval = capture_frame_interval(job.fps)) {
    auto duplication = open(job.monitor);
    if (duplication) {
      counts = count_display_frames(**duplication, state.ports.desktop, state.ports.clock,
                                    state.ports.flags, *interval);
    } else {
      counts = std::unexpected(duplication.error());
    }
    // Every graphics object of the test is released here, before anything is reported.
  }
  StopFlags& flags = state.ports.flags;
  flags.command_running.clear();
  if (flags.halts_commands()) {
    state.notify(CAPTURE_STOPPED, true);
  } else if (!counts || counts->frames == 0) {
    // No frames at all is treated like an error, so a screen that delivered nothing for the whole
    // test also gets this message.
    state.notify(DISPLAY_CAPTURE_UNAVAILABLE, true);
  } else {
    state.notify(display_capture_text(counts->frames, counts->regions, counts->skipped), false);
  }
}

}  // namespace pm
