#pragma once
// One monitor's desktop duplication as the monitor test sees it: frames that arrive with their
// size, their count of coalesced frames and the size of their metadata, the rectangles that
// changed, and the copies made on the graphics device. Every decision about those facts is the
// test's; the duplication only does what it is told and reports the system's codes.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "execute/capture/capture_error.h"
#include "execute/desktop.h"
#include "execute/job.h"

namespace pm {

// The frame the duplication holds until it is released.
struct DisplayFrame {
  // AccumulatedFrames: how many updates the system folded into this one; 0 when only the
  // pointer moved.
  std::uint32_t accumulated_frames = 0;
  // TotalMetadataBufferSize: bytes of move and dirty rectangles; 0 when nothing changed.
  std::uint32_t metadata_bytes = 0;
  // The frame texture's size in pixels.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

class DisplayDuplication {
 public:
  virtual ~DisplayDuplication() = default;

  // Waits up to `timeout` for the next frame and holds it; none when none came in time.
  [[nodiscard]] virtual std::expected<std::optional<DisplayFrame>, CaptureError> acquire_frame(
      std::chrono::milliseconds timeout) = 0;

  // Makes the copy texture from the held frame's description and copies the whole frame in.
  [[nodiscard]] virtual std::expected<void, CaptureError> copy_whole_frame() = 0;

  // The held frame's changed rectangles, read with buffers sized for `metadata_bytes`: the
  // destination of each move rectangle in order, then each dirty rectangle in order, exactly as
  // the system reported them.
  [[nodiscard]] virtual std::expected<std::vector<Rect>, CaptureError> changed_rects(
      std::uint32_t metadata_bytes) = 0;

  // Copies `region` of the held frame into the copy texture at the same place; the caller has
  // made sure that it lies within the frame.
  virtual void copy_region(const Rect& region) = 0;

  // Lets go of the held frame.
  [[nodiscard]] virtual std::expected<void, CaptureError> release_frame() = 0;
};

// Sets up the duplication of the output that shows `monitor`; everything it made is released
// when the duplication is dropped, a frame still held included.
using OpenDisplayDuplication =
    std::function<std::expected<std::unique_ptr<DisplayDuplication>, CaptureError>(
        MonitorHandle monitor)>;

}  // namespace pm
