#include "windows/ui/tray.h"

#include <algorithm>
#include <string>

#include "base/wide.h"
#include "shell/messages.h"
#include "shell/tray_tip.h"
#include "shell/ui_state.h"

namespace pm::win {
namespace {

inline constexpr UINT MENU_EXIT = 1;

}  // namespace

bool set_tray_icon(const UiSession& ui, DWORD action, std::string_view tip) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = ui.palette;
  data.uID = static_cast<UINT>(TRAY_ICON_ID);
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = WM_TRAY_NOTIFY;
  data.hIcon = ui.icon;
  const std::wstring wide = to_wide(tip);
  const std::size_t units = std::min(wide.size(), std::size(data.szTip) - 1);
  std::copy_n(wide.begin(), units, data.szTip);
  return Shell_NotifyIconW(action, &data) != FALSE;
}

void update_tray(UiSession& ui, bool add) {
  const bool paused = ui.flags->paused.is_set();
  const std::string tip =
      paused ? "Pellmoran (paused)" : "Pellmoran - " + palette_shortcut_label(ui.state);
  set_tray_icon(ui, add ? NIM_ADD : NIM_MODIFY, tip);
  ui.state.tray_paused = paused;
}

void show_options_menu(UiSession& ui) {
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return;
  AppendMenuW(menu, MF_STRING, MENU_EXIT, L"Exit");
  POINT at{};
  GetCursorPos(&at);
  SetForegroundWindow(ui.palette);
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(
      menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, ui.palette, nullptr));
  DestroyMenu(menu);
  if (chosen == MENU_EXIT) ui.state.exit = true;
}

}  // namespace pm::win
