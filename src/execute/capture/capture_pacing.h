#pragma once
// How long the capture diagnostics run and how fast their frame loops go: five seconds on the
// monotonic clock, each pass paced to the rulebook's frame rate from the start of the pass.
#include <chrono>
#include <cstdint>
#include <optional>

#include "base/clock.h"

namespace pm {

inline constexpr std::chrono::seconds CAPTURE_TEST_SECONDS{5};

// ceil(1 000 000 / fps) microseconds; none for 0, which the rulebook never allows, so that a
// stray job fails its test instead of dividing by zero.
[[nodiscard]] constexpr std::optional<std::chrono::microseconds> capture_frame_interval(
    std::uint32_t fps) noexcept {
  if (fps == 0) return std::nullopt;
  return std::chrono::microseconds{(1'000'000 + fps - 1) / fps};
}

// The monitor test's wait for a new frame: the interval truncated to whole milliseconds.
[[nodiscard]] constexpr std::chrono::milliseconds capture_acquire_timeout(
    std::chrono::microseconds interval) noexcept {
  return std::chrono::duration_cast<std::chrono::milliseconds>(interval);
}

// Sleeps for what is left of `interval` since `pass_start`, if anything is.
void pace_capture_pass(Clock& clock, Clock::TimePoint pass_start,
                       std::chrono::microseconds interval);

}  // namespace pm
