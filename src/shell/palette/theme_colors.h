#pragma once
// The palette's colours and the status window's high-contrast ones: fixed colours normally, and
// under high contrast the system's own colours, so every text stays readable on the scheme the
// user chose. Colours are 0x00BBGGRR, as the system takes them.
#include <cstdint>

namespace pm {

using ColorRef = std::uint32_t;

struct ThemeColors {
  ColorRef background = 0;
  ColorRef text = 0;
  ColorRef muted = 0;
  ColorRef accent = 0;
  ColorRef selection = 0;
  ColorRef selection_text = 0;
  ColorRef border = 0;
  bool high_contrast = false;
  friend bool operator==(const ThemeColors&, const ThemeColors&) = default;
};

inline constexpr ThemeColors NORMAL_THEME = {
    .background = 0xFFFFFF,
    .text = 0x392D11,
    .muted = 0x756650,
    .accent = 0x596A00,
    .selection = 0xEFF5E0,
    .selection_text = 0x4A5500,
    .border = 0xE5E2D7,
    .high_contrast = false,
};

// The four system colours that high contrast uses.
struct SystemColors {
  ColorRef window = 0;
  ColorRef window_text = 0;
  ColorRef highlight = 0;
  ColorRef highlight_text = 0;
};

// The flag of the high-contrast settings' flags that says the scheme is on.
inline constexpr std::uint32_t HIGH_CONTRAST_ON = 0x00000001;

// NORMAL_THEME, or with HIGH_CONTRAST_ON in `high_contrast_flags` the system colours.
[[nodiscard]] ThemeColors choose_theme_colors(std::uint32_t high_contrast_flags,
                                              const SystemColors& system) noexcept;

}  // namespace pm
