/*
 * Reads the edit text first, then computes the view from it and hands that view to the port.
 */
#include "shell/palette/palette_refresh.h"

#include <optional>
#include <utility>

#include "shell/palette/palette_view.h"

namespace pm {

void refresh_palette(UiState& ui, ShellPort& shell, const StopFlags& flags) {
  ui.query = shell.palette_text();
  std::optional<AppKind> app;
  if (ui.target) app = ui.target->app;
  PaletteView view = palette_view(ui.rulebook->compiled, app, ui.query, flags.paused.is_set(),
                                  ui.notice, palette_shortcut_label(ui));
  // Copied before the move below, after which the view's contents can no longer be relied on.
  ui.row_rules = view.row_rules;
  shell.show_palette_view(std::move(view));
}

}  // namespace pm
