/*
 * Shows a message in a topmost window that takes neither the activation nor the mouse. show_status
 * stores the text, urgency and DPI in the view state, places the window and invalidates it;
 * status_proc paints from that state when WM_PAINT arrives. The timer is set on the palette's
 * window, not on this one.
 */
#include "windows/ui/status_window.h"

#include <string>

#include "base/wide.h"
#include "shell/messages.h"
#include "shell/status/status_layout.h"
#include "windows/ui/gdi_paint.h"
#include "windows/ui/status_paint.h"
#include "windows/ui/view_state.h"
#include "windows/ui/window_monitor.h"

namespace pm::win {

LRESULT CALLBACK status_proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) noexcept {
  switch (message) {
    case WM_PAINT:
      paint_status(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_NCHITTEST:
      // Hit tests pass on to the windows of the same thread that lie beneath.
      return HTTRANSPARENT;
    default:
      return DefWindowProcW(hwnd, message, w, l);
  }
}

void show_status(UiSession& ui, std::string_view text, bool urgent) {
  const std::wstring wide = to_wide(text);
  SetWindowTextW(ui.status_window.get(), wide.c_str());
  // The monitor is that of the window in front, looked up anew for each message.
  const WindowMonitor monitor = window_monitor(GetForegroundWindow());
  ViewState& view = view_state();
  view.status_text = std::string(text);
  view.status_urgent = urgent;
  view.status_dpi = monitor.dpi;
  const Rect r = status_window_rect(monitor.work, monitor.dpi);
  const std::int32_t w = r.right - r.left;
  const std::int32_t h = r.bottom - r.top;
  SetWindowPos(ui.status_window.get(), HWND_TOPMOST, r.left, r.top, w, h, SWP_NOACTIVATE);
  round_window_corners(ui.status_window.get(), w, h, status_corner(monitor.dpi));
  ShowWindow(ui.status_window.get(), SW_SHOWNOACTIVATE);
  // Needed when the window is already visible: showing it again repaints nothing, and the old
  // message would stay.
  InvalidateRect(ui.status_window.get(), nullptr, FALSE);
  // Set again, a pending timer is replaced: each message stays its own full time.
  SetTimer(ui.palette.get(), TIMER_STATUS, status_display_ms(urgent), nullptr);
}

}  // namespace pm::win
