#pragma once
// The palette: its window procedure, which draws and otherwise only forwards what the message
// loop acts on, and showing, hiding, refreshing and placing it on the monitor of the window it
// opens over.
#include "windows/win32.h"

#include <string>

#include "shell/palette/palette_view.h"
#include "windows/ui/ui_session.h"
#include "windows/ui/view_state.h"

namespace pm::win {

// Registered for the palette's class: it forwards commands, deactivation, close requests, clicks
// in the Options corner and display and session events to the message loop as private messages,
// and paints the palette and its rows.
// It also takes the shell's "TaskbarCreated" on either road: sent, it is posted to the palette
// for the loop; dispatched from a modal loop, it is noted for take_noted_taskbar_created.
LRESULT CALLBACK palette_proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) noexcept;

// The message id registered for "TaskbarCreated" (0 when it could not be registered).
[[nodiscard]] UINT taskbar_created_message() noexcept;
// Whether a "TaskbarCreated" reached the palette through a modal loop since the last call,
// which clears it.
[[nodiscard]] bool take_noted_taskbar_created() noexcept;

[[nodiscard]] bool palette_visible(const UiSession& ui) noexcept;

// The window side of opening, once placed and refreshed: the status window hidden, the palette
// shown in front with the focus in the edit box. What the palette opens over and whether it
// opens at all are the shell's toggle_palette.
void show_palette(UiSession& ui);
// The window side of closing: `give_back` (unless null) gets the foreground first, then the
// palette is hidden and its edit box emptied, undo included.
void hide_palette(UiSession& ui, HWND give_back);
// The view's rows, status line and header shown: the list refilled and the palette resized to
// the rows it shows. The rows themselves are the shell's refresh_palette.
void show_palette_view(UiSession& ui, PaletteView next);
// Sizes and places the palette for the monitor that holds `anchor` and that monitor's DPI, with
// its region, its children and the edit box's font.
void place_palette(UiSession& ui, HWND anchor);

// The edit box's text as typed, read into 162 UTF-16 units.
[[nodiscard]] std::string palette_edit_text(const UiSession& ui);

}  // namespace pm::win
