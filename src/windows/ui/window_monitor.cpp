#include "windows/ui/window_monitor.h"

#include <optional>

#include "shell/scaled.h"

namespace pm::win {

WindowMonitor window_monitor(HWND window, const DpiLibrary& library) noexcept {
  HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
  WindowMonitor out;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info) != FALSE) {
    out.work = {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
  }
  UINT x = 0;
  UINT y = 0;
  std::optional<std::uint32_t> reported;
  if (library.dpi_for_monitor != nullptr &&
      SUCCEEDED(library.dpi_for_monitor(monitor, MDT_EFFECTIVE_DPI, &x, &y))) {
    reported = x;
  }
  out.dpi = layout_dpi(reported);
  return out;
}

WindowMonitor window_monitor(HWND window) noexcept { return window_monitor(window, dpi_library()); }

}  // namespace pm::win
