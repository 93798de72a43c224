#pragma once
// Every length of the palette and the status window is designed at 96 DPI and drawn scaled to
// the DPI of the monitor the window is placed on, rounding halves up. Each length is scaled on
// its own, so an offset of 16 from an edge is always scaled(16) from it, whatever the edge.
#include <algorithm>
#include <cstdint>
#include <optional>

namespace pm {

// The DPI at which a length is drawn as designed; lower reports are taken as this.
inline constexpr std::uint32_t BASE_DPI = 96;

[[nodiscard]] constexpr std::int32_t scaled(std::int32_t dip, std::uint32_t dpi) noexcept {
  const auto d = static_cast<std::int64_t>(std::max(dpi, BASE_DPI));
  return static_cast<std::int32_t>((static_cast<std::int64_t>(dip) * d + 48) / 96);
}

// The DPI a window is laid out for, from what the system reported for the monitor it is placed
// on: BASE_DPI when there was no report, and never less.
[[nodiscard]] constexpr std::uint32_t layout_dpi(std::optional<std::uint32_t> reported) noexcept {
  return std::max(reported.value_or(BASE_DPI), BASE_DPI);
}

}  // namespace pm
