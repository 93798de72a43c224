#include "windows/ui/tray.h"

#include <algorithm>
#include <string>

#include "base/wide.h"
#include "shell/messages.h"
#include "shell/options/options_commands.h"
#include "shell/options/options_menu.h"
#include "shell/palette/palette_toggle.h"
#include "shell/tray/tray_tip.h"
#include "shell/ui_state.h"
#include "windows/ui/palette_window.h"
#include "windows/ui/win32_shell.h"
#include "windows/unique_handle.h"

namespace pm::win {
namespace {

// The full current structure, the size the shell expects from a program of this age.
static_assert(sizeof(NOTIFYICONDATAW) == 976);

[[nodiscard]] UniqueMenu build_menu(const UiSession& ui, std::string_view palette_label) {
  UniqueMenu menu(CreatePopupMenu());
  if (!menu) return menu;
  const MenuState state{
      .palette_label = palette_label,
      .paused = ui.flags->paused.is_set(),
      .has_last_error = ui.state.last_error.has_value(),
      .has_target = ui.state.target.has_value(),
  };
  for (const MenuItem& item : options_menu_items(state)) {
    if (item.separator()) {
      AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(menu.get(), MF_STRING, item.id, to_wide(item.text).c_str());
    }
  }
  return menu;
}

}  // namespace

bool set_tray_icon(const UiSession& ui, DWORD action, std::u16string_view tip) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = ui.palette.get();
  data.uID = static_cast<UINT>(TRAY_ICON_ID);
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = WM_TRAY_NOTIFY;
  data.hIcon = ui.icon;
  const std::size_t units = std::min(tip.size(), TRAY_TIP_MAX_UNITS);
  std::copy_n(tip.begin(), units, data.szTip);
  return Shell_NotifyIconW(action, &data) != FALSE;
}

void show_options_menu(UiSession& ui) {
  const std::string label = palette_shortcut_label(ui.state);
  UniqueMenu menu = build_menu(ui, label);
  if (!menu) return;
  // Copied now: the window test uses it even if the palette closes meanwhile.
  MenuOpening opening{.cursor = {}, .target = ui.state.target};

  POINT at{};
  GetCursorPos(&at);
  opening.cursor = Point{at.x, at.y};
  const HWND foreground = GetForegroundWindow();
  const bool palette_was_visible = palette_visible(ui);
  // The menu closes when its owner loses the foreground, so the owner must hold it first.
  SetForegroundWindow(ui.palette.get());
  const auto chosen = static_cast<std::uint32_t>(
      TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0,
                     ui.palette.get(), nullptr));
  // Lets the system finish with the menu before the window does anything else.
  PostMessageW(ui.palette.get(), WM_NULL, 0, 0);
  menu.reset();

  Win32Shell shell(ui);
  switch (menu_return(chosen, palette_was_visible, foreground != nullptr,
                      GetForegroundWindow() == ui.palette.get())) {
    case MenuReturn::FocusPalette:
      SetFocus(ui.edit_box);
      return;
    case MenuReturn::ClosePalette:
      close_palette(ui.state, shell, *ui.desktop, true);
      break;
    case MenuReturn::RestoreForeground:
      SetForegroundWindow(foreground);
      break;
    case MenuReturn::RunCommand:
      break;
  }
  run_options_command(ui.state, {shell, *ui.desktop, *ui.flags}, chosen, opening);
}

}  // namespace pm::win
