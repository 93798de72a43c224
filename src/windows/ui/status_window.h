#pragma once
// The status window: a click-through overlay that shows one text for its normal or its urgent
// time. The text is the window's own text, drawn plainly until its full drawing is built.
#include "windows/win32.h"

#include <string_view>

#include "windows/ui/ui_session.h"

namespace pm::win {

LRESULT CALLBACK status_proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) noexcept;

// Shows `text` without taking the foreground and (re)starts the timer that hides it.
void show_status(UiSession& ui, std::string_view text, bool urgent);

}  // namespace pm::win
