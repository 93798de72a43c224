#pragma once
// Every length of the palette and the status window is designed at 96 DPI and drawn scaled to
// the DPI of the monitor the window is placed on, rounding halves up. Each length is scaled on
// its own, so an offset of 16 from an edge is always scaled(16) from it, whatever the edge.
#include <algorithm>
#include <cstdint>

namespace pm {

// The DPI at which a length is drawn as designed; lower reports are taken as this.
inline constexpr std::uint32_t BASE_DPI = 96;

[[nodiscard]] constexpr std::int32_t scaled(std::int32_t dip, std::uint32_t dpi) noexcept {
  const auto d = static_cast<std::int64_t>(std::max(dpi, BASE_DPI));
  return static_cast<std::int32_t>((static_cast<std::int64_t>(dip) * d + 48) / 96);
}

}  // namespace pm
