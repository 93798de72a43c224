#pragma once
// A window of the palette's class made by the test process itself, as the program makes its own:
// the class registered once for the process, the window hidden, a tool window, no parent.
#include "windows/win32.h"

#include "windows/ui/palette_window.h"
#include "windows/ui/window_setup.h"

namespace pm::win::test {

// The new window, or null when the class or the window could not be made; the caller destroys it.
[[nodiscard]] inline HWND create_own_palette() {
  static const ATOM atom = register_window_class(PALETTE_CLASS, palette_proc, nullptr);
  if (atom == 0) return nullptr;
  return create_window(PALETTE_CLASS, "Pellmoran", WS_EX_TOOLWINDOW, WS_POPUP, nullptr, 0);
}

}  // namespace pm::win::test
