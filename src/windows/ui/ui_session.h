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

namespace pm::win {

inline constexpr wchar_t PALETTE_CLASS[] = L"Pellmoran.Palette.1";
inline constexpr wchar_t STATUS_CLASS[] = L"Pellmoran.Status.1";
inline constexpr int APP_ICON_ID = 101;

struct UiSession {
  UiState state;
  HWND palette = nullptr;
  HWND edit_box = nullptr;
  HWND list_box = nullptr;
  HWND status_window = nullptr;
  HICON icon = nullptr;
  HFONT font = nullptr;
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
