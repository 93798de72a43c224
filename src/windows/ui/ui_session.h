#pragma once
// Everything the UI thread holds beyond the portable UiState: the four windows, the icon and the
// edit font, the "TaskbarCreated" message, the executor's channels and the parts of the system
// that the dispatch and the palette read. Created by the program's body on the UI thread, never
// touched by another thread.
#include "windows/win32.h"

#include <cstdint>

#include "base/clock.h"
#include "base/thread_channel.h"
#include "execute/desktop.h"
#include "execute/job.h"
#include "execute/status_message.h"
#include "execute/stop/stop_flags.h"
#include "shell/ui_state.h"
#include "windows/ui/gdi_object.h"
#include "windows/unique_handle.h"

namespace pm::win {

inline constexpr wchar_t PALETTE_CLASS[] = L"Pellmoran.Palette.1";
inline constexpr wchar_t STATUS_CLASS[] = L"Pellmoran.Status.1";
inline constexpr int APP_ICON_ID = 101;

struct UiSession {
  UiSession() = default;
  UiSession(const UiSession&) = delete;
  UiSession& operator=(const UiSession&) = delete;
  ~UiSession() { close_windows(); }

  // The windows first, then the font: the edit box holds it until the box is destroyed.
  void close_windows() noexcept {
    status_window.reset();
    palette.reset();
    edit_box = nullptr;
    list_box = nullptr;
    font.reset();
  }

  UiState state;
  // Shared, as LoadIconW gives it: the system owns it, and destroying it is not ours to do.
  HICON icon = nullptr;
  Font font;  // the edit box's
  UniqueWindow palette;
  // Children of the palette, destroyed with it.
  HWND edit_box = nullptr;
  HWND list_box = nullptr;
  UniqueWindow status_window;
  UINT taskbar_created = 0;
  ChannelSender<Job> jobs;
  ChannelReceiver<StatusMessage> statuses;
  const Desktop* desktop = nullptr;
  StopFlags* flags = nullptr;
  Clock* clock = nullptr;
};

[[nodiscard]] inline WindowHandle handle_value(HWND w) noexcept {
  return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(w));
}
[[nodiscard]] inline HWND window_of(WindowHandle w) noexcept {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(w));
}

}  // namespace pm::win
