#pragma once
// The monitor a window is placed on, as the palette and the status window lay themselves out for
// it: its work area and its effective DPI. The DPI is the monitor's own rather than the window's:
// the window we open over usually belongs to another process, and a program that is not DPI
// aware reports 96 on any monitor.
#include "windows/win32.h"

#include <cstdint>

#include "execute/desktop.h"
#include "windows/system_libraries.h"

namespace pm::win {

struct WindowMonitor {
  Rect work;
  std::uint32_t dpi = 0;  // never below 96
};

// For the monitor that holds `window`, or the primary one when none does (or `window` is null).
// Without GetDpiForMonitor, or when it fails, the layout's own DPI.
[[nodiscard]] WindowMonitor window_monitor(HWND window, const DpiLibrary& library) noexcept;
[[nodiscard]] WindowMonitor window_monitor(HWND window) noexcept;

}  // namespace pm::win
