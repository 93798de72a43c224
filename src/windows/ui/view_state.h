#pragma once
// What the palette and the status window paint, kept apart from the UI state so that painting
// reads plain values and never calls back into the code that changes them. One per thread,
// made on first use; only the UI thread has windows to paint, so only it uses one.
#include "windows/win32.h"

#include <cstdint>
#include <string>
#include <vector>

#include "shell/palette/palette_view.h"
#include "shell/scaled.h"

namespace pm::win {

struct ViewState {
  std::vector<PaletteRow> rows;
  std::string message;  // the palette's status line
  std::string header;
  std::string status_text;
  HICON icon = nullptr;
  std::uint32_t palette_dpi = BASE_DPI;
  std::uint32_t status_dpi = BASE_DPI;
  bool status_urgent = false;
};

[[nodiscard]] ViewState& view_state() noexcept;

// The application icon for the palette's header, set once the windows exist.
void set_view_icon(HICON icon) noexcept;

}  // namespace pm::win
