#pragma once
// Nearest-rank percentiles of first-step dispatch times, where a step that never dispatched
// ranks above every measured time.
#include <cstdint>
#include <optional>
#include <vector>

namespace pm {

using DispatchTime = std::optional<std::uint64_t>;

struct Percentiles {
  DispatchTime p50;
  DispatchTime p95;
  DispatchTime p99;

  friend bool operator==(const Percentiles&, const Percentiles&) = default;
};

// The 50th, 95th and 99th percentile of `times`, which is sorted in place (stably, none last).
// Each is none for an empty list, or when the entry at its rank has no time.
[[nodiscard]] Percentiles percentiles(std::vector<DispatchTime>& times);

// The 0-based position of the nearest-rank `percent` percentile in a sorted list of `count`
// entries, or none when the list is empty.
[[nodiscard]] std::optional<std::size_t> percentile_position(std::size_t count,
                                                             unsigned percent) noexcept;

}  // namespace pm
