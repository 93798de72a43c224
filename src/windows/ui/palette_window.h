#pragma once
// The palette: its window procedure, which only forwards what the message loop acts on, and
// opening, closing, refreshing and placing it. The rows here are the rules behind them and their
// labels; the palette's own drawing, status line and geometry by monitor and DPI are kept to
// what a working palette needs until they are built in full.
#include "windows/win32.h"

#include <string>

#include "windows/ui/ui_session.h"

namespace pm::win {

// Registered for the palette's class: it forwards commands, deactivation, close requests and
// display and session events to the message loop as private messages, and draws the rows.
LRESULT CALLBACK palette_proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) noexcept;

// The application icon for the palette's header.
void set_view_icon(HICON icon) noexcept;

[[nodiscard]] bool palette_visible(const UiSession& ui) noexcept;

// Opens the palette over the foreground window, which becomes the target, or closes it when it
// is visible; refused with a status message while a command runs.
void toggle_palette(UiSession& ui);
// Hides the palette; with `restore` the unchanged target gets the foreground back first.
void close_palette(UiSession& ui, bool restore);
// Rows from the edit text: the ranked suggestions with a target, every rule whose label holds
// the text without one.
void refresh_palette(UiSession& ui);
// Sizes and places the palette on the monitor of `anchor`, and its children inside it.
void place_palette(UiSession& ui, HWND anchor);

// The edit box's text as typed, read into 162 UTF-16 units.
[[nodiscard]] std::string palette_edit_text(const UiSession& ui);

}  // namespace pm::win
