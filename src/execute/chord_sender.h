#pragma once
// Typing a chord action's one fixed key chord into the system's input stream: only while the
// target is the foreground window, no modifier or chord key is held and the stop controls let
// commands run, and never leaving a key pressed when the system takes only part of the chord.
#include <array>
#include <cstdint>
#include <expected>
#include <string_view>

#include "execute/desktop.h"
#include "execute/step_failure.h"
#include "execute/stop_flags.h"
#include "policy/action.h"

namespace pm {

inline constexpr std::string_view UNSUPPORTED_CHORD = "Unsupported chord";
inline constexpr std::string_view INPUT_STATE_CHANGED = "Input state changed. Try again";
inline constexpr std::string_view SHORTCUT_NOT_ACCEPTED =
    "Windows did not accept the full shortcut";

// VK_CONTROL, VK_MENU, VK_SHIFT, VK_LWIN, VK_RWIN, in the order they are read.
inline constexpr std::array<std::uint16_t, 5> MODIFIER_KEYS = {17, 18, 16, 91, 92};

// One of MODIFIER_KEYS is down, read in their order.
[[nodiscard]] bool modifier_down(const Desktop& desktop) noexcept;

// Sends the chord of `action` (a browser or folder action) to whatever has the keyboard focus,
// once `target` is the foreground window. Blocked with UNSUPPORTED_CHORD when the action has no
// chord of known keys, or with INPUT_STATE_CHANGED when a modifier or a chord key is down or
// another window is in front; cancelled with STOPPED_BY_USER when the stop controls halt
// commands; failed with SHORTCUT_NOT_ACCEPTED when the system inserted only part of the events,
// after the releases still owed have been sent.
[[nodiscard]] std::expected<void, StepFailure> send_chord(const Desktop& desktop,
                                                          const StopFlags& flags,
                                                          WindowHandle target, Action action);

}  // namespace pm
