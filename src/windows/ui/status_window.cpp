#include "windows/ui/status_window.h"

#include <array>
#include <string>

#include "base/wide.h"
#include "shell/messages.h"

namespace pm::win {
namespace {

inline constexpr int STATUS_WIDTH = 420;
inline constexpr int STATUS_HEIGHT = 56;

void paint(HWND hwnd) noexcept {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
  std::array<wchar_t, 512> text{};
  GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  DrawTextW(dc, text.data(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT CALLBACK status_proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) noexcept {
  if (message == WM_PAINT) {
    paint(hwnd);
    return 0;
  }
  return DefWindowProcW(hwnd, message, w, l);
}

void show_status(UiSession& ui, std::string_view text, bool urgent) {
  const std::wstring wide = to_wide(text);
  SetWindowTextW(ui.status_window, wide.c_str());
  RECT work{0, 0, STATUS_WIDTH, STATUS_HEIGHT};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int x = work.left + (work.right - work.left - STATUS_WIDTH) / 2;
  const int y = work.bottom - STATUS_HEIGHT * 3;
  SetWindowPos(ui.status_window, HWND_TOPMOST, x, y, STATUS_WIDTH, STATUS_HEIGHT, SWP_NOACTIVATE);
  ShowWindow(ui.status_window, SW_SHOWNOACTIVATE);
  InvalidateRect(ui.status_window, nullptr, TRUE);
  SetTimer(ui.palette, TIMER_STATUS, urgent ? TIMER_STATUS_URGENT_MS : TIMER_STATUS_MS, nullptr);
}

}  // namespace pm::win
