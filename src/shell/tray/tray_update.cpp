#include "shell/tray/tray_update.h"

#include "shell/tray/tray_tip.h"

namespace pm {

void update_tray(UiState& ui, ShellPort& shell, const StopFlags& flags, bool add) {
  const bool paused = flags.paused.is_set();
  ui.tray_paused = paused;
  shell.show_tray_icon(add, tray_tip(paused, palette_shortcut_label(ui)));
}

}  // namespace pm
