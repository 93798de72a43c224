#include "windows/ui/palette_window.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "base/wide.h"
#include "execute/target_window.h"
#include "rules/suggest.h"
#include "shell/messages.h"
#include "windows/ui/status_window.h"

namespace pm::win {
namespace {

inline constexpr std::string_view COMMAND_IS_RUNNING = "A command is running. Esc to stop";
inline constexpr int PALETTE_WIDTH = 580;
inline constexpr int PALETTE_HEIGHT = 454;
inline constexpr int EDIT_HEIGHT = 32;
inline constexpr int MARGIN = 12;
inline constexpr std::size_t EDIT_READ_UNITS = 162;

HICON view_icon = nullptr;

void post_to(HWND hwnd, UINT message, WPARAM w, LPARAM l) noexcept {
  PostMessageW(hwnd, message, w, l);
}

void draw_row(const DRAWITEMSTRUCT& item) noexcept {
  if (item.itemID == static_cast<UINT>(-1)) return;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  std::array<wchar_t, 512> text{};
  const auto length = SendMessageW(item.hwndItem, LB_GETTEXTLEN, item.itemID, 0);
  if (length > 0 && static_cast<std::size_t>(length) < text.size()) {
    SendMessageW(item.hwndItem, LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(text.data()));
  }
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT r = item.rcItem;
  r.left += MARGIN;
  DrawTextW(item.hDC, text.data(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

[[nodiscard]] std::string lowercase_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

LRESULT CALLBACK palette_proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) noexcept {
  switch (message) {
    case WM_COMMAND:
      post_to(hwnd, WM_PALETTE_COMMAND, w, l);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(w) == WA_INACTIVE) post_to(hwnd, WM_PALETTE_DEACTIVATE, 0, 0);
      break;
    case WM_CLOSE:
      post_to(hwnd, WM_PALETTE_DEACTIVATE, 1, 0);
      return 0;
    case WM_TRAY_NOTIFY:
      // A shell that sends the icon's callback instead of posting it bypasses the loop's queue:
      // queued again here, it reaches the loop. A posted one arrives here only through a modal
      // loop (a menu or a box is open) and is dropped, as every private message is then.
      if (InSendMessageEx(nullptr) != ISMEX_NOSEND) post_to(hwnd, WM_TRAY_NOTIFY, w, l);
      return 0;
    case WM_DISPLAYCHANGE:
    case WM_WTSSESSION_CHANGE:
    case WM_DPICHANGED:
      post_to(hwnd, WM_DISPLAY_EVENT, message, static_cast<LPARAM>(w));
      return 0;
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      item->itemHeight = 60;
      return TRUE;
    }
    case WM_DRAWITEM:
      draw_row(*reinterpret_cast<const DRAWITEMSTRUCT*>(l));
      return TRUE;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(w), &r, GetSysColorBrush(COLOR_WINDOW));
      return 1;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, w, l);
}

void set_view_icon(HICON icon) noexcept { view_icon = icon; }

bool palette_visible(const UiSession& ui) noexcept {
  return ui.palette != nullptr && IsWindowVisible(ui.palette) != FALSE;
}

std::string palette_edit_text(const UiSession& ui) {
  std::array<wchar_t, EDIT_READ_UNITS> units{};
  const int read = GetWindowTextW(ui.edit_box, units.data(), static_cast<int>(units.size()));
  if (read <= 0) return {};
  std::u16string text;
  for (int i = 0; i < read; ++i) text.push_back(static_cast<char16_t>(units[i]));
  return text_of_buffer(text);
}

void toggle_palette(UiSession& ui) {
  if (palette_visible(ui)) {
    close_palette(ui, true);
    return;
  }
  if (ui.flags->command_running.is_set()) {
    show_status(ui, COMMAND_IS_RUNNING, false);
    return;
  }
  const WindowHandle foreground = ui.desktop->foreground_window();
  auto target = capture_target(*ui.desktop, foreground, ui.state.rulebook->compiled.exclusions);
  // The previous target is dropped; a refusal leaves the palette in preview.
  if (target) {
    ui.state.target.emplace(std::move(*target));
  } else {
    ui.state.target.reset();
  }
  place_palette(ui, window_of(foreground));
  SetWindowTextW(ui.edit_box, L"");
  refresh_palette(ui);
  ShowWindow(ui.status_window, SW_HIDE);
  ShowWindow(ui.palette, SW_SHOW);
  SetForegroundWindow(ui.palette);
  SetFocus(ui.edit_box);
}

void close_palette(UiSession& ui, bool restore) {
  if (restore && ui.state.target && ui.desktop->foreground_window() == handle_value(ui.palette)) {
    const TargetWindow& held = *ui.state.target;
    const auto now = capture_target(*ui.desktop, held.hwnd, ui.state.rulebook->compiled.exclusions);
    if (now && now->hwnd == held.hwnd && now->pid == held.pid &&
        now->process_created == held.process_created && now->class_name == held.class_name &&
        now->app == held.app) {
      SetForegroundWindow(window_of(held.hwnd));
    }
  }
  ShowWindow(ui.palette, SW_HIDE);
  ui.state.target.reset();
  ui.state.query.clear();
  SetWindowTextW(ui.edit_box, L"");
  SendMessageW(ui.edit_box, EM_EMPTYUNDOBUFFER, 0, 0);
}

void refresh_palette(UiSession& ui) {
  ui.state.query = palette_edit_text(ui);
  const Rulebook& book = ui.state.rulebook->compiled;
  if (ui.state.target) {
    ui.state.row_rules = suggest_rules(book, ui.state.target->app, ui.state.query);
  } else {
    const std::string wanted = lowercase_ascii(ui.state.query);
    ui.state.row_rules.clear();
    for (std::size_t i = 0; i < book.rules.size(); ++i) {
      if (book.rules[i].label.find(wanted) != std::string::npos) ui.state.row_rules.push_back(i);
    }
  }
  SendMessageW(ui.list_box, WM_SETREDRAW, FALSE, 0);
  SendMessageW(ui.list_box, LB_RESETCONTENT, 0, 0);
  for (const std::size_t rule : ui.state.row_rules) {
    const std::wstring label = to_wide(book.rules[rule].label);
    SendMessageW(ui.list_box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
  }
  SendMessageW(ui.list_box, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SendMessageW(ui.list_box, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(ui.list_box, nullptr, TRUE);
}

void place_palette(UiSession& ui, HWND anchor) {
  HMONITOR monitor = MonitorFromWindow(anchor, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  RECT work{0, 0, PALETTE_WIDTH, PALETTE_HEIGHT};
  if (GetMonitorInfoW(monitor, &info) != FALSE) work = info.rcWork;
  const int work_width = work.right - work.left;
  const int work_height = work.bottom - work.top;
  const int x = work.left + (work_width - PALETTE_WIDTH) / 2;
  const int y = work.top + std::max(0, work_height - PALETTE_HEIGHT) / 3;
  SetWindowPos(ui.palette, HWND_TOPMOST, x, y, PALETTE_WIDTH, PALETTE_HEIGHT, SWP_NOACTIVATE);
  const int inner = PALETTE_WIDTH - 2 * MARGIN;
  SetWindowPos(ui.edit_box, nullptr, MARGIN, MARGIN, inner, EDIT_HEIGHT,
               SWP_NOZORDER | SWP_NOACTIVATE);
  const int list_top = 2 * MARGIN + EDIT_HEIGHT;
  SetWindowPos(ui.list_box, nullptr, MARGIN, list_top, inner, PALETTE_HEIGHT - list_top - MARGIN,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace pm::win
