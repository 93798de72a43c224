#pragma once
// A display change or a session event forwarded by the palette window: the stop flags it
// writes, and what is left for the loop to do with the palette and the status window.
#include <cstdint>

#include "execute/stop/stop_flags.h"

namespace pm {

// The forwarded messages and session events by their system values (the Windows headers'
// names are macros).
inline constexpr std::uint32_t DISPLAY_CHANGE_MESSAGE = 0x7E;
inline constexpr std::uint32_t SESSION_CHANGE_MESSAGE = 0x2B1;
inline constexpr std::uint32_t DPI_CHANGED_MESSAGE = 0x2E0;
inline constexpr std::uint64_t SESSION_CONSOLE_DISCONNECT = 2;
inline constexpr std::uint64_t SESSION_REMOTE_CONNECT = 3;
inline constexpr std::uint64_t SESSION_LOCK = 7;

enum class DisplayEventAction : std::uint8_t {
  ClosePalette,                // without giving the foreground back
  ClosePaletteAndHideStatus,   // the same, and the status window hidden (its timer runs on)
  PlacePaletteAgainIfVisible,  // re-placed on its own monitor and refreshed; nothing if hidden
};

// `message` is the forwarded message id and `event` that message's wParam. A display change
// stops a running command and pauses; the user leaving the console (disconnect, remote
// connect, lock) pauses and stops whether or not a command runs. Paused is written first.
[[nodiscard]] DisplayEventAction on_display_event(StopFlags& flags, std::uint32_t message,
                                                  std::uint64_t event) noexcept;

}  // namespace pm
