#pragma once
// What the two low-level hooks decide for each keyboard and mouse event of the desktop: a
// physical Esc press stops the running command, a second one soon after pauses all commands,
// and moving the mouse away from where it was when the command started pauses as well. Input
// that a program synthesized (this one included) never counts.
//
// These run inside the hook procedures for every event, so they take no lock, allocate nothing
// and touch only the flags; the tick count is read only on a new Esc press.
#include <cstdint>

#include "execute/desktop.h"
#include "execute/stop/stop_flags.h"
#include "policy/virtual_keys.h"

namespace pm {

// A second Esc press at most this long after the press that stopped a command pauses.
inline constexpr std::uint64_t ESC_DOUBLE_TAP_MS = 500;
// A move further than this from the start position, in pixels (Euclidean), pauses.
inline constexpr std::int64_t MOUSE_STOP_DISTANCE = 30;

// The system's values that the decisions read from a hook call.
inline constexpr int HOOK_ACTION_CODE = 0;                  // HC_ACTION
inline constexpr std::uint32_t KEY_INJECTED_FLAG = 0x10;    // LLKHF_INJECTED
inline constexpr std::uint32_t KEY_UP_MESSAGE = 0x101;      // WM_KEYUP
inline constexpr std::uint32_t SYS_KEY_UP_MESSAGE = 0x105;  // WM_SYSKEYUP
inline constexpr std::uint32_t MOUSE_MOVE_MESSAGE = 0x200;  // WM_MOUSEMOVE
inline constexpr std::uint32_t MOUSE_INJECTED_FLAG = 0x1;   // LLMHF_INJECTED
inline constexpr std::uint32_t ESCAPE_VIRTUAL_KEY = KEY_ESCAPE;

// One call of the keyboard hook: its code, the message, and the structure's key and flags.
struct KeyHookEvent {
  int code = HOOK_ACTION_CODE;
  std::uint32_t message = 0;
  std::uint32_t vk_code = 0;
  std::uint32_t flags = 0;
};

// One call of the mouse hook: its code, the message, and the structure's point and flags.
struct MouseEvent {
  int code = HOOK_ACTION_CODE;
  std::uint32_t message = 0;
  Point point;
  std::uint32_t flags = 0;
};

// The keyboard decision. `read_tick` gives the system's millisecond tick count; it is called
// only for a new physical Esc press.
template <class ReadTick>
void on_key(StopFlags& flags, const KeyHookEvent& event, ReadTick&& read_tick) noexcept {
  if (event.code != HOOK_ACTION_CODE || event.vk_code != ESCAPE_VIRTUAL_KEY ||
      (event.flags & KEY_INJECTED_FLAG) != 0) {
    return;
  }
  if (event.message == KEY_UP_MESSAGE || event.message == SYS_KEY_UP_MESSAGE) {
    flags.esc_down.clear();
    return;
  }
  // Auto-repeat of a held key: not a new press.
  if (flags.esc_down.exchange(true)) return;
  const std::uint64_t now = read_tick();
  const std::uint64_t previous = flags.last_esc_tick.exchange(0);
  const std::uint64_t elapsed = previous > now ? 0 : now - previous;
  if (previous != 0 && elapsed <= ESC_DOUBLE_TAP_MS) {
    // The pair is used up: a third press starts a new one.
    flags.paused.set();
    flags.stop_requested.set();
  } else if (flags.command_running.is_set()) {
    flags.stop_requested.set();
    flags.last_esc_tick.exchange(now);
  }
}

// The mouse decision.
void on_mouse(StopFlags& flags, const MouseEvent& event) noexcept;

}  // namespace pm
