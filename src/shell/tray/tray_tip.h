#pragma once
// The tray icon's tip: whether commands are paused and which shortcut opens the palette.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pm {

inline constexpr std::int32_t TRAY_ICON_ID = 1;
// The tip field holds 128 UTF-16 units, the last for the terminating NUL.
inline constexpr std::size_t TRAY_TIP_MAX_UNITS = 127;

[[nodiscard]] constexpr std::string_view tray_mode_word(bool paused) noexcept {
  return paused ? "Paused" : "Rules only";
}

// "Pellmoran  |  {mode}  |  {palette label}" as UTF-16, cut after 127 units even where that
// splits a surrogate pair: the system shows what fits in its field and no more.
[[nodiscard]] std::u16string tray_tip(bool paused, std::string_view palette_label);

}  // namespace pm
