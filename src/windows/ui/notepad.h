#pragma once
// Notepad started on a profile file: the system's own copy, found through the system folder
// rather than an environment variable that anyone who starts us can set, and not waited for.
#include <string_view>

namespace pm::win {

// False when the system folder cannot be read or the process cannot be started.
[[nodiscard]] bool open_in_notepad(std::string_view path);

}  // namespace pm::win
