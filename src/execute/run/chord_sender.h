#pragma once
// Typing a chord action's one fixed key chord into the system's input stream: only while the
// target is the foreground window, no modifier or chord key is held and the stop controls let
// commands run, and never leaving a key pressed when the system takes only part of the chord.
#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <string_view>

#include "base/clock.h"
#include "execute/desktop.h"
#include "execute/run/step_failure.h"
#include "execute/stop/stop_flags.h"
#include "policy/action.h"
#include "policy/virtual_keys.h"

namespace pm {

inline constexpr std::string_view UNSUPPORTED_CHORD = "Unsupported chord";
inline constexpr std::string_view INPUT_STATE_CHANGED = "Input state changed. Try again";
inline constexpr std::string_view SHORTCUT_NOT_ACCEPTED =
    "Windows did not accept the full shortcut";

// After a partial insert, the releases still owed are offered again this often and for this long
// when the system refuses them too (another thread blocking input), so that no modifier is left
// logically held system-wide.
inline constexpr Clock::Duration OWED_RELEASE_RETRY_INTERVAL = std::chrono::milliseconds{5};
inline constexpr Clock::Duration OWED_RELEASE_RETRY_TIMEOUT = std::chrono::milliseconds{50};

// In the order they are read.
inline constexpr std::array<std::uint16_t, 5> MODIFIER_KEYS = {KEY_CONTROL, KEY_MENU, KEY_SHIFT,
                                                               KEY_LWIN, KEY_RWIN};

// One of MODIFIER_KEYS is down, read in their order.
[[nodiscard]] bool modifier_down(const Desktop& desktop) noexcept;

// Sends the chord of `action` (a browser or folder action) to whatever has the keyboard focus,
// once `target` is the foreground window. Blocked with UNSUPPORTED_CHORD when the action has no
// chord of known keys, or with INPUT_STATE_CHANGED when a modifier or a chord key is down or
// another window is in front; cancelled with STOPPED_BY_USER when the stop controls halt
// commands; failed with SHORTCUT_NOT_ACCEPTED when the system inserted only part of the events,
// after the releases still owed have been sent: each one once it is accepted, offered again on
// `clock` for at most OWED_RELEASE_RETRY_TIMEOUT while the system refuses it.
[[nodiscard]] std::expected<void, StepFailure> send_chord(const Desktop& desktop, Clock& clock,
                                                          const StopFlags& flags,
                                                          WindowHandle target, Action action);

}  // namespace pm
