#pragma once
// Opening and closing the palette: what opening over the foreground window yields (a target, a
// preview, or a refusal while a command runs), whether closing gives the foreground back to the
// target, and both carried out over the shell port, which only moves the windows.
#include <expected>
#include <optional>
#include <string_view>

#include "execute/desktop.h"
#include "execute/stop/stop_flags.h"
#include "execute/target/target_window.h"
#include "shell/shell_port.h"
#include "shell/ui_state.h"

namespace pm {

// Shown, not urgent, instead of opening the palette while a command runs.
inline constexpr std::string_view COMMAND_IS_RUNNING = "A command is running. Esc to stop";

struct PaletteOpening {
  // The foreground window at opening; the palette opens on its monitor.
  WindowHandle anchor = 0;
  // Its snapshot under the rulebook in force; none when capture refused it (the refusal is not
  // shown: the palette then previews every rule).
  std::optional<TargetWindow> target;
};

// What opening the palette now yields, or the status text shown instead.
[[nodiscard]] std::expected<PaletteOpening, std::string_view> palette_opening(
    const UiState& ui, const Desktop& desktop, const StopFlags& flags);

// The window that closing the palette hands the foreground back to, 0 for none: only with
// `restore`, while `palette` holds the foreground, and only to a held target that a fresh capture
// under the rulebook in force finds to be the same window.
[[nodiscard]] WindowHandle foreground_on_close(const UiState& ui, const Desktop& desktop,
                                               WindowHandle palette, bool restore);

// Closes the palette when it is visible, handing the foreground back; otherwise opens it over the
// foreground window, whose snapshot replaces the held target, with its rows refreshed for an
// empty text, or shows why it does not open.
void toggle_palette(UiState& ui, ShellPort& shell, const Desktop& desktop, const StopFlags& flags);

// Hides the palette, first handing the foreground back as foreground_on_close says; the target
// and the query are dropped.
void close_palette(UiState& ui, ShellPort& shell, const Desktop& desktop, bool restore);

}  // namespace pm
