#pragma once
// The tray icon, whose tip shows the paused state and the palette shortcut, and the Options
// menu, opened from the icon and from the palette.
#include "windows/win32.h"

#include <string_view>

#include "windows/ui/ui_session.h"

namespace pm::win {

// Shell_NotifyIconW with `action` (NIM_ADD, NIM_MODIFY, NIM_DELETE) for the palette window's
// icon, calling back with WM_TRAY_NOTIFY, the tip cut to what its field holds; false when the
// shell refuses.
bool set_tray_icon(const UiSession& ui, DWORD action, std::u16string_view tip);

// The Options menu at the cursor, built for the state now in force; the chosen command is
// carried out once the menu has closed and the palette or the foreground has been dealt with.
void show_options_menu(UiSession& ui);

}  // namespace pm::win
