#pragma once
// The journal's wall-clock stamps: whole seconds since 1970-01-01 00:00 UTC.
#include <chrono>
#include <cstdint>

namespace pm {

// Whole seconds since 1970 at `when`; 0 for any moment before 1970, so that a clock set far
// back never wraps around to a date in the far future.
[[nodiscard]] constexpr std::uint64_t unix_seconds_at(
    std::chrono::system_clock::time_point when) noexcept {
  const auto since = when.time_since_epoch();
  if (since < decltype(since)::zero()) return 0;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

// The system clock at its finest resolution, in whole seconds since 1970.
[[nodiscard]] std::uint64_t now_unix_seconds() noexcept;

}  // namespace pm
