#pragma once
// The desktop program's own window messages, timers and control ids. The window procedures
// post the private messages to the palette window, and the message loop acts on them there.
#include <cstdint>

namespace pm {

// Private messages, counted from the system's first application message (0x8000).
inline constexpr std::uint32_t WM_TRAY_NOTIFY = 0x800B;   // wParam icon id, lParam event
inline constexpr std::uint32_t WM_SHOW_PALETTE = 0x800C;  // from a second start
// Posted by the executor thread, wParam 0 and lParam 0, after each status it pushes; one post may
// find several statuses in the channel, or none.
inline constexpr std::uint32_t WM_EXECUTOR_STATUS = 0x8011;
inline constexpr std::uint32_t WM_PALETTE_COMMAND = 0x8015;     // a WM_COMMAND's parameters
inline constexpr std::uint32_t WM_OPEN_OPTIONS = 0x8016;        // the Options corner clicked
inline constexpr std::uint32_t WM_PALETTE_DEACTIVATE = 0x8017;  // wParam 1 for a close request
inline constexpr std::uint32_t WM_DISPLAY_EVENT = 0x8018;       // wParam the forwarded message

// Timers of the palette window, none with a callback.
inline constexpr std::uintptr_t TIMER_RELOAD = 1;
inline constexpr std::uint32_t TIMER_RELOAD_MS = 1000;
inline constexpr std::uintptr_t TIMER_STATUS = 2;
inline constexpr std::uint32_t TIMER_STATUS_MS = 2400;
inline constexpr std::uint32_t TIMER_STATUS_URGENT_MS = 4400;
inline constexpr std::uintptr_t TIMER_PRUNE = 3;
inline constexpr std::uint32_t TIMER_PRUNE_MS = 3'600'000;

// The palette's children.
inline constexpr std::uint32_t PALETTE_EDIT_ID = 101;
inline constexpr std::uint32_t PALETTE_LIST_ID = 102;

}  // namespace pm
