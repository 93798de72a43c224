#include "audit/percentiles.h"

#include <algorithm>
#include <limits>

namespace pm {

std::optional<std::size_t> percentile_position(std::size_t count, unsigned percent) noexcept {
  // ceil(count × percent / 100) in integers; the product stays far inside 64 bits for any list
  // that fits in memory.
  const auto rank = (static_cast<std::uint64_t>(count) * percent + 99) / 100;
  if (rank == 0) return std::nullopt;
  return static_cast<std::size_t>(rank - 1);
}

Percentiles percentiles(std::vector<DispatchTime>& times) {
  if (times.size() >= 2) {
    std::stable_sort(times.begin(), times.end(), [](const DispatchTime& a, const DispatchTime& b) {
      constexpr auto NONE = std::numeric_limits<std::uint64_t>::max();
      return a.value_or(NONE) < b.value_or(NONE);
    });
  }
  auto at = [&](unsigned percent) -> DispatchTime {
    const auto position = percentile_position(times.size(), percent);
    if (!position) return std::nullopt;
    return times[*position];
  };
  return {at(50), at(95), at(99)};
}

}  // namespace pm
