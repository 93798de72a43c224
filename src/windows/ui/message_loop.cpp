#include "windows/ui/message_loop.h"

#include "execute/job.h"
#include "shell/dispatch/dispatch_rule.h"
#include "shell/loop/display_event.h"
#include "shell/loop/message_routing.h"
#include "shell/messages.h"
#include "shell/palette/palette_keys.h"
#include "shell/palette/palette_refresh.h"
#include "shell/palette/palette_toggle.h"
#include "shell/status/status_drain.h"
#include "shell/tray/tray_update.h"
#include "windows/ui/palette_window.h"
#include "windows/ui/reload.h"
#include "windows/ui/tray.h"

namespace pm::win {
namespace {

// TranslateMessage has to come first: it queues the WM_CHAR messages from which the edit box gets
// its typed text.
void pass_on(const MSG& msg) noexcept {
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void dispatch(UiSession& ui, ShellPort& shell, TriggerKind trigger, std::size_t rule,
              Clock::TimePoint at) {
  dispatch_rule(ui.state, {shell, *ui.desktop, *ui.flags}, trigger, rule, at);
}

// True when the key was the palette's and is consumed.
[[nodiscard]] bool palette_key(UiSession& ui, ShellPort& shell, const MSG& msg,
                               Clock::TimePoint at) {
  const bool active =
      palette_visible(ui) && ui.desktop->foreground_window() == handle_value(ui.palette.get());
  const int selection = static_cast<int>(SendMessageW(ui.list_box, LB_GETCURSEL, 0, 0));
  const PaletteKeyResponse response = palette_key_response(PaletteKey{
      .virtual_key = static_cast<std::uint32_t>(msg.wParam),
      .key_flags = static_cast<std::uint32_t>(msg.lParam),
      .palette_active = active,
      .ctrl_down = GetKeyState(VK_CONTROL) < 0,
      .focus_on_edit = GetFocus() == ui.edit_box,
      .rows = ui.state.row_rules.size(),
      .selection = selection,
  });
  switch (response.action) {
    case PaletteKeyAction::PassOn:
      return false;
    case PaletteKeyAction::Swallow:
      break;
    case PaletteKeyAction::ShowOptions:
      show_options_menu(ui);
      break;
    case PaletteKeyAction::FocusList:
      SetFocus(ui.list_box);
      break;
    case PaletteKeyAction::FocusEdit:
      SetFocus(ui.edit_box);
      break;
    case PaletteKeyAction::Dispatch:
      dispatch(ui, shell, TriggerKind::Palette, 0, at);
      break;
    case PaletteKeyAction::Close:
      close_palette(ui.state, shell, *ui.desktop, true);
      break;
    case PaletteKeyAction::Select:
      SendMessageW(ui.list_box, LB_SETCURSEL, static_cast<WPARAM>(response.row), 0);
      break;
  }
  return true;
}

void refresh_tray_if_stale(UiSession& ui, ShellPort& shell) {
  if (tray_out_of_date(ui.state, *ui.flags)) update_tray(ui.state, shell, *ui.flags, false);
}

void display_event(UiSession& ui, ShellPort& shell, const MSG& msg) {
  switch (on_display_event(*ui.flags, static_cast<std::uint32_t>(msg.wParam),
                           static_cast<std::uint64_t>(msg.lParam))) {
    case DisplayEventAction::ClosePalette:
      close_palette(ui.state, shell, *ui.desktop, false);
      break;
    case DisplayEventAction::ClosePaletteAndHideStatus:
      close_palette(ui.state, shell, *ui.desktop, false);
      ShowWindow(ui.status_window.get(), SW_HIDE);
      break;
    case DisplayEventAction::PlacePaletteAgainIfVisible:
      if (palette_visible(ui)) {
        place_palette(ui, ui.palette.get());
        refresh_palette(ui.state, shell, *ui.flags);
      }
      break;
  }
}

void timer(UiSession& ui, ShellPort& shell, const MSG& msg) {
  switch (timer_response(msg.wParam)) {
    case TimerAction::Nothing:
      break;
    case TimerAction::Reload:
      reload_rulebook(ui, false);
      refresh_tray_if_stale(ui, shell);
      break;
    case TimerAction::HideStatus:
      KillTimer(ui.palette.get(), TIMER_STATUS);
      ShowWindow(ui.status_window.get(), SW_HIDE);
      break;
    case TimerAction::CleanHistory:
      // An executor that has ended prunes nothing; there is nobody to tell.
      (void)ui.jobs.send(CleanHistoryJob{ui.state.rulebook->compiled.retention_days});
      break;
  }
}

// A message for the palette window; false when it is not the loop's and goes on to the window.
[[nodiscard]] bool palette_message(UiSession& ui, ShellPort& shell, const MSG& msg,
                                   Clock::TimePoint at) {
  if (msg.message == ui.taskbar_created && ui.taskbar_created != 0) {
    update_tray(ui.state, shell, *ui.flags, true);
    return true;
  }
  switch (msg.message) {
    case WM_HOTKEY: {
      const HotkeyResponse response =
          hotkey_response(static_cast<std::int32_t>(msg.wParam),
                          pressed_combo(static_cast<std::uint64_t>(msg.lParam)),
                          ui.state.hotkey_ids, ui.state.rulebook->compiled);
      if (response.action == HotkeyAction::TogglePalette) {
        toggle_palette(ui.state, shell, *ui.desktop, *ui.flags);
      } else if (response.action == HotkeyAction::RunRule) {
        dispatch(ui, shell, TriggerKind::Shortcut, response.rule, at);
      } else {
        return false;
      }
      return true;
    }
    case WM_TRAY_NOTIFY:
      switch (tray_response(static_cast<std::uint32_t>(msg.lParam))) {
        case TrayAction::ShowOptions:
          show_options_menu(ui);
          break;
        case TrayAction::TogglePalette:
          toggle_palette(ui.state, shell, *ui.desktop, *ui.flags);
          break;
        case TrayAction::Nothing:
          break;
      }
      return true;
    case WM_SHOW_PALETTE:
      if (!palette_visible(ui)) toggle_palette(ui.state, shell, *ui.desktop, *ui.flags);
      return true;
    case WM_EXECUTOR_STATUS:
      drain_statuses(ui.statuses, *ui.clock, shell);
      refresh_tray_if_stale(ui, shell);
      return true;
    case WM_PALETTE_COMMAND:
      switch (palette_command_response(msg.wParam, palette_visible(ui))) {
        case PaletteCommandAction::Dispatch:
          dispatch(ui, shell, TriggerKind::Palette, 0, at);
          break;
        case PaletteCommandAction::Refresh:
          refresh_palette(ui.state, shell, *ui.flags);
          break;
        case PaletteCommandAction::Nothing:
          break;
      }
      return true;
    case WM_OPEN_OPTIONS:
      show_options_menu(ui);
      return true;
    case WM_PALETTE_DEACTIVATE:
      switch (
          deactivate_response(msg.wParam, palette_visible(ui),
                              ui.desktop->foreground_window() == handle_value(ui.palette.get()))) {
        case DeactivateAction::CloseRestoring:
          close_palette(ui.state, shell, *ui.desktop, true);
          break;
        case DeactivateAction::CloseWithoutRestoring:
          close_palette(ui.state, shell, *ui.desktop, false);
          break;
        case DeactivateAction::Nothing:
          break;
      }
      return true;
    case WM_DISPLAY_EVENT:
      display_event(ui, shell, msg);
      return true;
    case WM_TIMER:
      timer(ui, shell, msg);
      return true;
    default:
      return false;
  }
}

void handle(UiSession& ui, ShellPort& shell, const MSG& msg) {
  // The zero point of every timing in the journal: before any handling of the message.
  const Clock::TimePoint at = ui.clock->now();
  if (msg.message == WM_KEYDOWN && palette_key(ui, shell, msg, at)) return;
  if (msg.hwnd != ui.palette.get() || !palette_message(ui, shell, msg, at)) pass_on(msg);
}

}  // namespace

void pump_messages(UiSession& ui, ShellPort& shell) {
  MSG msg{};
  while (!ui.state.exit) {
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) return;
    handle(ui, shell, msg);
    // A menu or a box opened while handling it ran a modal loop of its own, which may have
    // taken the shell's restart.
    if (take_noted_taskbar_created()) update_tray(ui.state, shell, *ui.flags, true);
  }
}

}  // namespace pm::win
