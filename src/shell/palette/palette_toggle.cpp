#include "shell/palette/palette_toggle.h"

#include <utility>

#include "shell/palette/palette_refresh.h"

namespace pm {

std::expected<PaletteOpening, std::string_view> palette_opening(const UiState& ui,
                                                                const Desktop& desktop,
                                                                const StopFlags& flags) {
  if (flags.command_running.is_set()) return std::unexpected(COMMAND_IS_RUNNING);
  PaletteOpening opening{.anchor = desktop.foreground_window(), .target = std::nullopt};
  auto target = capture_target(desktop, opening.anchor, ui.rulebook->compiled.exclusions);
  if (target) opening.target.emplace(std::move(*target));
  return opening;
}

WindowHandle foreground_on_close(const UiState& ui, const Desktop& desktop, WindowHandle palette,
                                 bool restore) {
  if (!restore || !ui.target || desktop.foreground_window() != palette) return 0;
  const TargetWindow& held = *ui.target;
  // Under the rulebook in force, as at opening, not the exclusions the target carries.
  const auto now = capture_target(desktop, held.hwnd, ui.rulebook->compiled.exclusions);
  if (!now || !same_window(held, *now)) return 0;
  return held.hwnd;
}

void toggle_palette(UiState& ui, ShellPort& shell, const Desktop& desktop, const StopFlags& flags) {
  if (shell.palette_visible()) {
    close_palette(ui, shell, desktop, true);
    return;
  }
  auto opening = palette_opening(ui, desktop, flags);
  if (!opening) {
    shell.show_status(opening.error(), false);
    return;
  }
  // The previous target is dropped even when nothing replaces it.
  ui.target = std::move(opening->target);
  shell.place_palette(opening->anchor);
  refresh_palette(ui, shell, flags);
  shell.show_palette();
}

void close_palette(UiState& ui, ShellPort& shell, const Desktop& desktop, bool restore) {
  const WindowHandle give_back = foreground_on_close(ui, desktop, shell.palette_window(), restore);
  ui.target.reset();
  ui.query.clear();
  shell.hide_palette(give_back);
}

}  // namespace pm
