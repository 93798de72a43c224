#pragma once
// The times a rule run writes into its records: the run number and a step's start in seconds,
// both from the wall clock as a FILETIME, and the microseconds since the command was
// dispatched, on the monotonic clock.
#include <chrono>
#include <cstdint>

#include "base/clock.h"

namespace pm {

// 1970-01-01 00:00 UTC as a FILETIME (100-nanosecond intervals since 1601).
inline constexpr std::uint64_t UNIX_EPOCH_FILETIME = 116444736000000000ULL;

// Microseconds since 1970 at `filetime`; 0 before 1970.
[[nodiscard]] constexpr std::uint64_t run_number_at(std::uint64_t filetime) noexcept {
  if (filetime < UNIX_EPOCH_FILETIME) return 0;
  const std::uint64_t since = filetime - UNIX_EPOCH_FILETIME;
  return since / 10'000'000 * 1'000'000 + since % 10'000'000 / 10;
}

// Whole seconds since 1970 at `filetime`; 0 before 1970.
[[nodiscard]] constexpr std::uint64_t unix_seconds_at_filetime(std::uint64_t filetime) noexcept {
  if (filetime < UNIX_EPOCH_FILETIME) return 0;
  return (filetime - UNIX_EPOCH_FILETIME) / 10'000'000;
}

// Whole microseconds from `from` to `to`; 0 when `to` is earlier.
[[nodiscard]] constexpr std::uint64_t micros_between(Clock::TimePoint from,
                                                     Clock::TimePoint to) noexcept {
  if (to < from) return 0;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(to - from).count());
}

}  // namespace pm
