/*
 * Gives the optional registered shortcut a text in both cases.
 */
#include "shell/ui_state.h"

namespace pm {

std::string palette_shortcut_label(const UiState& ui) {
  return ui.palette_shortcut ? format_key_combo(*ui.palette_shortcut) : std::string(TRAY_ONLY);
}

}  // namespace pm
