#pragma once
// The status window: a click-through overlay near the bottom of the monitor that holds the
// foreground window, showing one message for its normal or its urgent time.
#include "windows/win32.h"

#include <string_view>

#include "windows/ui/ui_session.h"

namespace pm::win {

// Paints, and keeps the window from ever taking a click or the activation.
LRESULT CALLBACK status_proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) noexcept;

// Shows `text` without taking the foreground, on the monitor of the foreground window at that
// monitor's DPI, and (re)starts the palette window's timer that hides it.
void show_status(UiSession& ui, std::string_view text, bool urgent);

}  // namespace pm::win
