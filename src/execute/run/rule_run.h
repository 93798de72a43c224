#pragma once
// One Run job: the steps of one rule performed against the target window. Before anything is
// sent the run checks the rule against the target again and, for typed text, has the router's
// worker confirm it; before each step it looks at the stop controls and makes sure that the
// target is still the same window, in front, with the same focused control; it performs the
// step as a window action or a fixed key chord, verifies within a fixed deadline that the step
// had its effect, and writes one journal record per step. The first step that does not end
// verified ends the run.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "execute/executor_state.h"
#include "execute/job.h"
#include "policy/action.h"
#include "policy/family.h"  // title_may_change, which the run applies

namespace pm {

// First step of a palette run: the target must be in front again within this time.
inline constexpr Clock::Duration FOCUS_RETURN_TIMEOUT = std::chrono::milliseconds{100};
inline constexpr Clock::Duration FOCUS_POLL_INTERVAL = std::chrono::milliseconds{1};
// Before a chord: Ctrl, Alt, Shift and both Windows keys must all be up within this time.
inline constexpr Clock::Duration MODIFIER_RELEASE_TIMEOUT = std::chrono::milliseconds{750};
inline constexpr Clock::Duration MODIFIER_POLL_INTERVAL = std::chrono::milliseconds{3};
// From the moment an action is accepted until its effect must have been seen.
inline constexpr Clock::Duration VERIFY_TIMEOUT = std::chrono::milliseconds{1250};
inline constexpr Clock::Duration WINDOW_VERIFY_INTERVAL = std::chrono::milliseconds{7};
inline constexpr Clock::Duration VIEW_VERIFY_INTERVAL = std::chrono::milliseconds{40};

inline constexpr std::string_view UNKNOWN_COMMAND = "Unknown command";
inline constexpr std::string_view WRONG_TARGET_APP = "Wrong target app";
inline constexpr std::string_view FOCUSED_CONTROL_CHANGED =
    "Focused control changed. No action sent";
inline constexpr std::string_view FOCUS_DID_NOT_RETURN = "Focus did not return. No action sent";
inline constexpr std::string_view RELEASE_MODIFIER_KEYS = "Release modifier keys and try again";
inline constexpr std::string_view HISTORY_NOT_WRITTEN = "Completed. Could not write local history";

// "{i}  /  {n}     {action with spaces}     Esc to stop".
[[nodiscard]] std::string progress_text(std::size_t step, std::size_t steps, Action action);
// "Done    /    {label}".
[[nodiscard]] std::string done_text(std::string_view label);

// Carries out `job` and reports only through the state's notify_ui and the journal. However it
// ends, it clears command_running and then sends exactly one final message.
void run_rule(ExecutorState& state, RunJob job);

}  // namespace pm
