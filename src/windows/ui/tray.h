#pragma once
// The tray icon and the Options menu, kept to what the program's lifetime needs until they are
// built in full: the icon is added, modified and removed with a plain tip, and the menu offers
// Exit.
#include "windows/win32.h"

#include <string_view>

#include "windows/ui/ui_session.h"

namespace pm::win {

// Shell_NotifyIconW with `action` (NIM_ADD, NIM_MODIFY, NIM_DELETE) for the palette window's
// icon, calling back with WM_TRAY_NOTIFY; false when the shell refuses.
bool set_tray_icon(const UiSession& ui, DWORD action, std::string_view tip);

// Adds the icon (`add`) or modifies it for the paused state now in force, which the tip then
// shows.
void update_tray(UiSession& ui, bool add);

// The Options menu at the cursor; Exit ends the message loop.
void show_options_menu(UiSession& ui);

}  // namespace pm::win
