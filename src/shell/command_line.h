#pragma once
// The two switches of the desktop program's command line. The arguments, the program name
// first, are compared as UTF-8 after the system's wide command line has been converted.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pm {

inline constexpr std::string_view WORKER_SWITCH = "--worker";
inline constexpr std::string_view TRAY_SWITCH = "--tray";

// The wide arguments as UTF-8, each unpaired surrogate replaced by U+FFFD (which neither switch
// contains, so a damaged argument is never taken for one).
[[nodiscard]] std::vector<std::string> arguments_from_wide(std::span<const wchar_t* const> wide);

// True when the first argument after the program name is exactly "--worker": the process is a
// rules worker and nothing of the desktop starts. In a later position it means nothing.
[[nodiscard]] bool has_worker_switch(std::span<const std::string> arguments) noexcept;

// True when any argument, the program name included, is "--tray" byte for byte.
[[nodiscard]] bool has_tray_switch(std::span<const std::string> arguments) noexcept;

}  // namespace pm
