#include "shell/palette/theme_colors.h"

namespace pm {

ThemeColors choose_theme_colors(std::uint32_t high_contrast_flags,
                                const SystemColors& system) noexcept {
  if ((high_contrast_flags & HIGH_CONTRAST_ON) == 0) return NORMAL_THEME;
  return {
      .background = system.window,
      .text = system.window_text,
      .muted = system.window_text,
      .accent = system.window_text,
      .selection = system.highlight,
      .selection_text = system.highlight_text,
      .border = system.window_text,
      .high_contrast = true,
  };
}

}  // namespace pm
