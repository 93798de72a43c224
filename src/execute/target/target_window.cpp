#include "execute/target/target_window.h"

#include <algorithm>
#include <optional>

#include "execute/target/input_desktop.h"
#include "execute/target/process_identity.h"
#include "execute/target/trusted_target.h"

namespace pm {

namespace {

bool is_active_application_window(const Desktop& desktop, WindowHandle hwnd) noexcept {
  if (hwnd == 0 || desktop.root_owner(hwnd) != hwnd) return false;
  if (!desktop.is_visible(hwnd) || !desktop.is_enabled(hwnd) || desktop.is_iconic(hwnd)) {
    return false;
  }
  if (desktop.last_active_popup(hwnd) != hwnd) return false;
  return (desktop.ex_style(hwnd) & (WS_EX_NOACTIVATE_BIT | WS_EX_TOOLWINDOW_BIT)) == 0;
}

bool is_non_app_class(std::string_view class_name) noexcept {
  return std::ranges::find(NON_APP_CLASSES, class_name) != NON_APP_CLASSES.end();
}

}  // namespace

std::expected<TargetWindow, std::string_view> capture_target(const Desktop& desktop,
                                                             WindowHandle hwnd,
                                                             const SharedExclusions& exclusions) {
  if (!is_active_application_window(desktop, hwnd)) {
    return std::unexpected(SELECT_ACTIVE_WINDOW);
  }
  const WindowThread thread = desktop.window_thread(hwnd);
  if (thread.pid == 0 || thread.pid == desktop.current_process_id() ||
      !input_desktop_is_default(desktop)) {
    return std::unexpected(USE_LOCAL_DESKTOP);
  }
  const WideBuffer class_buffer = desktop.class_name(hwnd);
  if (class_buffer.result == 0) return std::unexpected(WINDOW_UNAVAILABLE);
  std::string class_name = text_of_buffer(class_buffer.units);
  if (is_non_app_class(class_name)) return std::unexpected(SELECT_APPLICATION);

  std::optional<ProcessIdentity> identity = process_identity(desktop, thread.pid);
  if (!identity) return std::unexpected(ELEVATED_OR_PROTECTED);
  // A target always carries exclusions; none given is read as none in force.
  if (exclusions && exclusions_match_app(*exclusions, identity->image_path)) {
    return std::unexpected(APP_EXCLUDED);
  }

  const WideBuffer title_buffer = desktop.window_text(hwnd);
  if (title_buffer.result < 1 || static_cast<std::size_t>(title_buffer.result) > MAX_TITLE_UNITS) {
    return std::unexpected(TITLE_UNAVAILABLE);
  }
  std::string title = text_of_buffer(title_buffer.units);
  if (exclusions && exclusions_match_title(*exclusions, title)) {
    return std::unexpected(WINDOW_EXCLUDED);
  }

  const std::optional<GuiThreadFacts> gui = desktop.gui_thread_info(thread.thread_id);
  if (!gui || (gui->flags & GUI_BUSY_MASK) != 0) return std::unexpected(CLOSE_MENU_FIRST);

  const AppKind app = trusted_target(desktop, identity->image_path, class_name);
  return TargetWindow{
      .title = std::move(title),
      .class_name = std::move(class_name),
      .exclusions = exclusions,
      .hwnd = hwnd,
      .process_created = identity->created,
      .focus_hwnd = gui->focus,
      .pid = thread.pid,
      .app = app,
  };
}

bool same_window(const TargetWindow& held, const TargetWindow& now) noexcept {
  return now.hwnd == held.hwnd && now.pid == held.pid &&
         now.process_created == held.process_created && now.class_name == held.class_name &&
         now.app == held.app;
}

std::expected<TargetWindow, std::string_view> confirm_target(const Desktop& desktop,
                                                             const TargetWindow& target,
                                                             bool title_may_change,
                                                             bool check_focus) {
  auto fresh = capture_target(desktop, target.hwnd, target.exclusions);
  if (!fresh) return fresh;
  const bool same =
      desktop.foreground_window() == target.hwnd && same_window(target, *fresh) &&
      (title_may_change || fresh->title == target.title) &&
      (!check_focus || target.focus_hwnd == 0 || fresh->focus_hwnd == target.focus_hwnd);
  if (!same) return std::unexpected(TARGET_CHANGED);
  return fresh;
}

}  // namespace pm
