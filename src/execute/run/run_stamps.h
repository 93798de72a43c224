#pragma once
// The times a rule run writes into its records: the run number and a step's start in seconds,
// both from the wall clock as a FILETIME, and the microseconds since the command was
// dispatched, on the monotonic clock.
#include <chrono>
#include <cstdint>

#include "base/clock.h"
#include "base/filetime.h"

namespace pm {

// Microseconds since 1970 at `filetime`; 0 before 1970.
[[nodiscard]] constexpr std::uint64_t run_number_at(std::uint64_t filetime) noexcept {
  if (filetime < UNIX_EPOCH_FILETIME) return 0;
  const std::uint64_t since = filetime - UNIX_EPOCH_FILETIME;
  return since / FILETIME_PER_SECOND * 1'000'000 + since % FILETIME_PER_SECOND / 10;
}

// Whole seconds since 1970 at `filetime`; 0 before 1970.
[[nodiscard]] constexpr std::uint64_t unix_seconds_at_filetime(std::uint64_t filetime) noexcept {
  if (filetime < UNIX_EPOCH_FILETIME) return 0;
  return (filetime - UNIX_EPOCH_FILETIME) / FILETIME_PER_SECOND;
}

// Whole microseconds from `from` to `to`; 0 when `to` is earlier.
[[nodiscard]] constexpr std::uint64_t micros_between(Clock::TimePoint from,
                                                     Clock::TimePoint to) noexcept {
  if (to < from) return 0;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(to - from).count());
}

}  // namespace pm
