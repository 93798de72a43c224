// The system's values that the portable code writes as plain numbers, because the Windows
// headers give them as macros that portable code cannot include: each checked here against the
// macro it stands for, so that a wrong digit fails the Windows build instead of a key, a message
// or a style check at run time. Nothing here runs.
#include "windows/win32.h"

#include <cstdint>

#include "execute/capture/capture_error.h"
#include "execute/desktop.h"
#include "execute/run/window_actions.h"
#include "execute/status_message.h"
#include "execute/stop/stop_hooks.h"
#include "execute/target/target_window.h"
#include "policy/virtual_keys.h"
#include "rules/shortcut.h"
#include "shell/loop/display_event.h"
#include "shell/loop/message_routing.h"
#include "shell/messages.h"
#include "shell/options/options_menu.h"
#include "shell/palette/palette_keys.h"
#include "shell/palette/theme_colors.h"
#include "shell/reload/reload_approval.h"
#include "shell/reload/shortcut_registration.h"
#include "shell/scaled.h"
#include "shell/status/status_layout.h"
#include "shell/tray/tray_tip.h"
#include "worker/automation.h"

namespace pm::win {
namespace {

// Virtual-key codes.
static_assert(KEY_TAB == VK_TAB);
static_assert(KEY_RETURN == VK_RETURN);
static_assert(KEY_SHIFT == VK_SHIFT);
static_assert(KEY_CONTROL == VK_CONTROL);
static_assert(KEY_MENU == VK_MENU);
static_assert(KEY_ESCAPE == VK_ESCAPE);
static_assert(KEY_SPACE == VK_SPACE);
static_assert(KEY_END == VK_END);
static_assert(KEY_HOME == VK_HOME);
static_assert(KEY_LEFT == VK_LEFT);
static_assert(KEY_UP == VK_UP);
static_assert(KEY_RIGHT == VK_RIGHT);
static_assert(KEY_DOWN == VK_DOWN);
static_assert(KEY_LWIN == VK_LWIN);
static_assert(KEY_RWIN == VK_RWIN);
static_assert(KEY_OEM_PLUS == VK_OEM_PLUS);
static_assert(KEY_OEM_COMMA == VK_OEM_COMMA);
static_assert(KEY_OEM_MINUS == VK_OEM_MINUS);
static_assert(ESCAPE_VIRTUAL_KEY == VK_ESCAPE);

// Shortcuts: the modifier flags go to RegisterHotKey as they are and come back in WM_HOTKEY.
static_assert(KeyCombo::ALT == MOD_ALT);
static_assert(KeyCombo::CTRL == MOD_CONTROL);
static_assert(KeyCombo::SHIFT == MOD_SHIFT);
static_assert(MODIFIER_NOREPEAT == MOD_NOREPEAT);
static_assert(KEY_PREVIOUSLY_DOWN == static_cast<std::uint32_t>(KF_REPEAT) << 16);

// The low-level hooks.
static_assert(HOOK_ACTION_CODE == HC_ACTION);
static_assert(KEY_INJECTED_FLAG == LLKHF_INJECTED);
static_assert(MOUSE_INJECTED_FLAG == LLMHF_INJECTED);
static_assert(KEY_UP_MESSAGE == WM_KEYUP);
static_assert(SYS_KEY_UP_MESSAGE == WM_SYSKEYUP);
static_assert(MOUSE_MOVE_MESSAGE == WM_MOUSEMOVE);

// System messages, notifications and session events that the loop's decisions read.
static_assert(CONTEXT_MENU_MESSAGE == WM_CONTEXTMENU);
static_assert(LEFT_BUTTON_UP_MESSAGE == WM_LBUTTONUP);
static_assert(RIGHT_BUTTON_UP_MESSAGE == WM_RBUTTONUP);
static_assert(LIST_DOUBLE_CLICK_NOTIFICATION == LBN_DBLCLK);
static_assert(EDIT_CHANGE_NOTIFICATION == EN_CHANGE);
static_assert(DISPLAY_CHANGE_MESSAGE == WM_DISPLAYCHANGE);
static_assert(SESSION_CHANGE_MESSAGE == WM_WTSSESSION_CHANGE);
static_assert(DPI_CHANGED_MESSAGE == WM_DPICHANGED);
static_assert(SESSION_CONSOLE_DISCONNECT == WTS_CONSOLE_DISCONNECT);
static_assert(SESSION_REMOTE_CONNECT == WTS_REMOTE_CONNECT);
static_assert(SESSION_LOCK == WTS_SESSION_LOCK);

// The program's private messages: in the application range, each its own.
[[nodiscard]] constexpr bool private_message(std::uint32_t m) noexcept {
  return m >= WM_APP && m < 0xC000;  // registered messages begin at 0xC000
}
static_assert(private_message(WM_TRAY_NOTIFY) && private_message(WM_SHOW_PALETTE) &&
              private_message(WM_EXECUTOR_STATUS) && private_message(WM_PALETTE_COMMAND) &&
              private_message(WM_OPEN_OPTIONS) && private_message(WM_PALETTE_DEACTIVATE) &&
              private_message(WM_DISPLAY_EVENT));
static_assert(WM_TRAY_NOTIFY == WM_APP + 11 && WM_SHOW_PALETTE == WM_APP + 12 &&
              WM_EXECUTOR_STATUS == WM_APP + 17 && WM_PALETTE_COMMAND == WM_APP + 21 &&
              WM_OPEN_OPTIONS == WM_APP + 22 && WM_PALETTE_DEACTIVATE == WM_APP + 23 &&
              WM_DISPLAY_EVENT == WM_APP + 24);

// Message boxes and their answers.
static_assert(APPROVAL_BOX_FLAGS == (MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
static_assert(RELOAD_WARNING_FLAGS == MB_ICONWARNING);
static_assert(MENU_WARNING_FLAGS == MB_ICONWARNING);
static_assert(CLEAR_HISTORY_FLAGS == (MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
static_assert(CAPTURE_TEST_FLAGS == (MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2));
static_assert(ABOUT_FLAGS == MB_ICONINFORMATION);
static_assert(ANSWER_YES == IDYES);
static_assert(ANSWER_OK == IDOK);

// Window styles, thread states and the calls of the window actions.
static_assert(WS_EX_TOOLWINDOW_BIT == WS_EX_TOOLWINDOW);
static_assert(WS_EX_NOACTIVATE_BIT == WS_EX_NOACTIVATE);
static_assert(WS_THICKFRAME_BIT == WS_THICKFRAME);
static_assert(WS_MAXIMIZEBOX_BIT == WS_MAXIMIZEBOX);
static_assert(WS_MINIMIZEBOX_BIT == WS_MINIMIZEBOX);
static_assert(GUI_BUSY_MASK ==
              (GUI_INMOVESIZE | GUI_INMENUMODE | GUI_SYSTEMMENUMODE | GUI_POPUPMENUMODE));
static_assert((GUI_BUSY_MASK & GUI_CARETBLINKING) == 0);
static_assert(SNAP_FLAGS ==
              (SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_ASYNCWINDOWPOS));
static_assert(static_cast<int>(ShowCommand::show_maximized) == SW_SHOWMAXIMIZED);
static_assert(static_cast<int>(ShowCommand::minimize) == SW_MINIMIZE);
static_assert(static_cast<int>(ShowCommand::restore) == SW_RESTORE);

// Painting, the tray and the display.
static_assert(HIGH_CONTRAST_ON == HCF_HIGHCONTRASTON);
static_assert(STATUS_FONT_WEIGHT == DWRITE_FONT_WEIGHT_SEMI_BOLD);
static_assert(BASE_DPI == USER_DEFAULT_SCREEN_DPI);
static_assert(TRAY_TIP_MAX_UNITS + 1 == sizeof(NOTIFYICONDATAW::szTip) / sizeof(wchar_t));

// UI Automation, drives and errors.
static_assert(EDIT_CONTROL_TYPE_ID == UIA_EditControlTypeId);
static_assert(TAB_ITEM_CONTROL_TYPE_ID == UIA_TabItemControlTypeId);
static_assert(TOOL_BAR_CONTROL_TYPE_ID == UIA_ToolBarControlTypeId);
static_assert(DOCUMENT_CONTROL_TYPE_ID == UIA_DocumentControlTypeId);
static_assert(FIXED_DRIVE_TYPE == DRIVE_FIXED);
static_assert(CAPTURE_E_FAIL == E_FAIL);

}  // namespace
}  // namespace pm::win
