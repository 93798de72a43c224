#include "windows/ui/palette_window.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "base/wide.h"
#include "shell/messages.h"
#include "shell/palette/palette_layout.h"
#include "shell/palette/palette_view.h"
#include "shell/scaled.h"
#include "windows/ui/gdi_paint.h"
#include "windows/ui/palette_paint.h"
#include "windows/ui/window_monitor.h"

namespace pm::win {
namespace {

// The count includes the closing NUL, so at most 161 units of text are read.
inline constexpr std::size_t EDIT_READ_UNITS = 162;

void post_to(HWND hwnd, UINT message, WPARAM w, LPARAM l) noexcept {
  PostMessageW(hwnd, message, w, l);
}

// Set by the palette's procedure and taken by the loop, both on the UI thread.
thread_local bool noted_taskbar_created = false;

void round_corners(HWND hwnd, Size size, std::uint32_t dpi) noexcept {
  round_window_corners(hwnd, size.width, size.height, palette_corner(dpi));
}

void move_child(HWND child, const Rect& r, bool repaint) noexcept {
  MoveWindow(child, r.left, r.top, r.right - r.left, r.bottom - r.top, repaint ? TRUE : FALSE);
}

[[nodiscard]] std::int32_t client_height(HWND hwnd) noexcept {
  RECT client{};
  GetClientRect(hwnd, &client);
  return client.bottom - client.top;
}

// The returned brush belongs to the system and must not be deleted. It fills the control's
// background, while the two colours set here apply to its text.
[[nodiscard]] LRESULT child_colors(HDC dc) noexcept {
  const ThemeColors colors = theme_colors();
  SetBkColor(dc, colors.background);
  SetTextColor(dc, colors.text);
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}

}  // namespace

UINT taskbar_created_message() noexcept {
  static const UINT id = RegisterWindowMessageW(L"TaskbarCreated");
  return id;
}

bool take_noted_taskbar_created() noexcept { return std::exchange(noted_taskbar_created, false); }

LRESULT CALLBACK palette_proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) noexcept {
  if (message == taskbar_created_message() && message != 0) {
    // Some shells send their restart to every window, others post it. Sent, it never reaches
    // the loop's queue: queued again, the loop adds the icon. Posted, it arrives here only
    // through a modal loop (a menu or a box is open), where queuing it again would spin: it is
    // noted, and the loop adds the icon once that modal loop has returned.
    if (InSendMessageEx(nullptr) != ISMEX_NOSEND) {
      post_to(hwnd, message, w, l);
    } else {
      noted_taskbar_created = true;
    }
    return 0;
  }
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(w) != WA_INACTIVE) break;
      post_to(hwnd, WM_PALETTE_DEACTIVATE, 0, 0);
      return 0;
    case WM_CLOSE:
      post_to(hwnd, WM_PALETTE_DEACTIVATE, 1, 0);
      return 0;
    case WM_COMMAND:
      post_to(hwnd, WM_PALETTE_COMMAND, w, l);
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
    case WM_LBUTTONUP: {
      const auto bits = static_cast<std::uint64_t>(l);
      const auto x = static_cast<std::uint32_t>(bits & 0xFFFF);
      const auto y = static_cast<std::uint32_t>(bits >> 16);
      if (in_options_corner(x, y, view_state().palette_dpi)) {
        post_to(hwnd, WM_OPEN_OPTIONS, 0, 0);
      }
      return 0;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      return child_colors(reinterpret_cast<HDC>(w));
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      paint_palette(hwnd);
      return 0;
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      item->itemHeight = static_cast<UINT>(scaled(PALETTE_ROW_HEIGHT, view_state().palette_dpi));
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
      if (item->CtlID != PALETTE_LIST_ID) return 0;
      draw_palette_row(*item);
      return TRUE;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, w, l);
}

bool palette_visible(const UiSession& ui) noexcept {
  return ui.palette.get() != nullptr && IsWindowVisible(ui.palette.get()) != FALSE;
}

std::string palette_edit_text(const UiSession& ui) {
  std::array<wchar_t, EDIT_READ_UNITS> units{};
  const int read = GetWindowTextW(ui.edit_box, units.data(), static_cast<int>(units.size()));
  if (read <= 0) return {};
  std::u16string text;
  for (int i = 0; i < read; ++i) text.push_back(static_cast<char16_t>(units[i]));
  return text_of_buffer(text);
}

void show_palette(UiSession& ui) {
  ShowWindow(ui.status_window.get(), SW_HIDE);
  ShowWindow(ui.palette.get(), SW_SHOW);
  SetForegroundWindow(ui.palette.get());
  SetFocus(ui.edit_box);
}

void hide_palette(UiSession& ui, HWND give_back) {
  if (give_back != nullptr) SetForegroundWindow(give_back);
  ShowWindow(ui.palette.get(), SW_HIDE);
  SetWindowTextW(ui.edit_box, L"");
  SendMessageW(ui.edit_box, EM_EMPTYUNDOBUFFER, 0, 0);
}

void show_palette_view(UiSession& ui, PaletteView next) {
  SendMessageW(ui.list_box, WM_SETREDRAW, FALSE, 0);
  SendMessageW(ui.list_box, LB_RESETCONTENT, 0, 0);
  ViewState& view = view_state();
  view.rows = std::move(next.rows);
  view.message = std::move(next.message);
  view.header = std::string(next.header);
  for (const PaletteRow& row : view.rows) {
    const std::wstring text = to_wide(palette_row_string(row));
    SendMessageW(ui.list_box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  SendMessageW(ui.list_box, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);

  const std::uint32_t d = view.palette_dpi;
  const Size size = palette_size(view.rows.size(), d);
  if (size.height != client_height(ui.palette.get())) {
    SetWindowPos(ui.palette.get(), nullptr, 0, 0, size.width, size.height,
                 SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
    round_corners(ui.palette.get(), size, d);
  }
  move_child(ui.list_box, palette_list_rect(view.rows.size(), d), false);
  SendMessageW(ui.list_box, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(ui.list_box, nullptr, TRUE);
  InvalidateRect(ui.palette.get(), nullptr, FALSE);
}

void place_palette(UiSession& ui, HWND anchor) {
  const WindowMonitor monitor = window_monitor(anchor);
  const std::uint32_t d = monitor.dpi;
  view_state().palette_dpi = d;
  const Rect r = palette_window_rect(monitor.work, d);
  const Size size{r.right - r.left, r.bottom - r.top};
  SetWindowPos(ui.palette.get(), HWND_TOPMOST, r.left, r.top, size.width, size.height,
               SWP_NOACTIVATE);
  round_corners(ui.palette.get(), size, d);
  move_child(ui.edit_box, palette_edit_rect(d), true);
  move_child(ui.list_box, palette_list_rect(PALETTE_MAX_ROWS, d), true);

  static const std::wstring face = to_wide(PALETTE_FONT_FACE);
  HFONT font = CreateFontW(-scaled(PALETTE_EDIT_FONT_SIZE, d), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                           FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           CLEARTYPE_QUALITY, 0, face.c_str());
  SendMessageW(ui.edit_box, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  // Only once the edit box holds the new font may the one it held go.
  ui.font.reset(font);
  SendMessageW(ui.list_box, LB_SETITEMHEIGHT, 0,
               static_cast<LPARAM>(scaled(PALETTE_ROW_HEIGHT, d)));
}

}  // namespace pm::win
