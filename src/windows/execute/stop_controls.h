#pragma once
// The stop-controls thread: it installs the low-level keyboard and mouse hooks and pumps the
// messages through which the system calls them, for the rest of the process. The hooks decide
// through on_key and on_mouse over the process's stop flags.
#include <cstdint>
#include <expected>
#include <string_view>

namespace pm::win {

inline constexpr std::string_view STOP_CONTROLS_NOT_INSTALLED =
    "Windows could not install the stop controls. No actions will run.";

// Starts the thread and waits, without a limit, until both hooks are installed (its Windows
// thread id) or the thread has ended without them. The thread is never joined: it ends when
// WM_QUIT reaches it, leaving the stop controls inactive and commands paused and stopped.
[[nodiscard]] std::expected<std::uint32_t, std::string_view> start_stop_controls();

// Posts WM_QUIT to the stop-controls thread; false when it could not be posted.
bool end_stop_controls(std::uint32_t thread_id) noexcept;

}  // namespace pm::win
