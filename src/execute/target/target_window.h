#pragma once
// The window a command is aimed at: whether a window may be a target at all, the snapshot taken
// of it, and the later confirmation that the foreground window is still that same window in the
// same state before anything is sent to it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "execute/desktop.h"
#include "policy/action.h"
#include "rules/exclusions.h"

namespace pm {

// Longest title a target may have, in UTF-16 units.
inline constexpr std::size_t MAX_TITLE_UNITS = 2046;

// Window classes that are never targets, compared whole and case-sensitively.
inline constexpr std::array<std::string_view, 6> NON_APP_CLASSES = {
    "#32770",
    "WorkerW",
    "Progman",
    "Shell_TrayWnd",
    "Shell_SecondaryTrayWnd",
    "Windows.UI.Core.CoreWindow",
};

// The refusals of capture and confirmation.
inline constexpr std::string_view SELECT_ACTIVE_WINDOW = "Select an active application window";
inline constexpr std::string_view USE_LOCAL_DESKTOP = "Use an unlocked, local desktop";
inline constexpr std::string_view WINDOW_UNAVAILABLE = "Window unavailable";
inline constexpr std::string_view SELECT_APPLICATION =
    "Select an application, not the desktop or a dialog";
inline constexpr std::string_view ELEVATED_OR_PROTECTED = "Elevated or protected window";
inline constexpr std::string_view APP_EXCLUDED = "This app is excluded";
inline constexpr std::string_view TITLE_UNAVAILABLE = "Window title unavailable";
inline constexpr std::string_view WINDOW_EXCLUDED = "This window is excluded";
inline constexpr std::string_view CLOSE_MENU_FIRST = "Close the menu or dialog first";
inline constexpr std::string_view TARGET_CHANGED = "Target changed. Try again";
// The foreground moved off the target before anything was sent: the dispatch's check and the
// run's first step give the same answer.
inline constexpr std::string_view FOCUS_CHANGED_NOTHING_SENT = "Focus changed. No action sent";

// Window style bits that capture and the window actions read.
inline constexpr std::uint32_t WS_EX_TOOLWINDOW_BIT = 0x80;
inline constexpr std::uint32_t WS_EX_NOACTIVATE_BIT = 0x08000000;
// GUI_INMOVESIZE, GUI_INMENUMODE, GUI_SYSTEMMENUMODE, GUI_POPUPMENUMODE; the caret bit is not
// among them.
inline constexpr std::uint32_t GUI_BUSY_MASK = 0x1E;

// A snapshot of a target. A plain value: it owns its strings and one reference to the
// exclusions that were in force when it was captured, which every later check applies again.
struct TargetWindow {
  std::string title;
  std::string class_name;
  SharedExclusions exclusions;
  WindowHandle hwnd = 0;
  std::uint64_t process_created = 0;  // tells a reused process id from the captured process
  WindowHandle focus_hwnd = 0;        // the focused window of its GUI thread; 0 for none
  std::uint32_t pid = 0;
  AppKind app = AppKind::Other;
};

// The snapshot of `hwnd` (0 for none) under `exclusions`, or the first refusal that applies.
[[nodiscard]] std::expected<TargetWindow, std::string_view> capture_target(
    const Desktop& desktop, WindowHandle hwnd, const SharedExclusions& exclusions);

// Whether `now`, a later snapshot, is still the window `held` was taken of: the same handle,
// class and application, in the same process (a reused process id with a later creation time is
// another process). Neither the title nor the focused control is compared.
[[nodiscard]] bool same_window(const TargetWindow& held, const TargetWindow& now) noexcept;

// A fresh snapshot of the target's window when it is still the foreground window of the same
// process, class, application and (unless `title_may_change`) title, and, with `check_focus`,
// the same focused control; else the refusal. `target` itself is never changed.
[[nodiscard]] std::expected<TargetWindow, std::string_view> confirm_target(
    const Desktop& desktop, const TargetWindow& target, bool title_may_change, bool check_focus);

}  // namespace pm
