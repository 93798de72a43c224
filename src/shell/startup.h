#pragma once
// How a start of the desktop program ends when it does not reach the message loop: the texts of
// its start-up failure boxes and the process exit statuses.
#include <string_view>

namespace pm {

inline constexpr std::string_view CANNOT_INITIALIZE_SESSION = "Cannot initialize session";
inline constexpr std::string_view UNABLE_TO_CREATE_DESKTOP_CONTROLS =
    "Unable to create desktop controls";
inline constexpr std::string_view CANNOT_CREATE_APPLICATION_WINDOWS =
    "Cannot create application windows";

// A normal end, and a second start that handed over to the running instance.
inline constexpr int EXIT_STATUS_OK = 0;
// After a start-up failure box, so that a script that starts the program sees the failure.
inline constexpr int EXIT_STATUS_STARTUP_FAILED = 1;

}  // namespace pm
