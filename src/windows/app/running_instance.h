#pragma once
// The instance a second start hands over to. Any program may register a window class of the
// palette's name, so a window of that class is the running instance's only when its process
// runs this program's own image in this session; the foreground right is lent to no other.
#include "windows/win32.h"

#include <string>
#include <string_view>

namespace pm::win {

// The full path of the image that `process` runs; empty when it cannot be read.
[[nodiscard]] std::wstring process_image(HANDLE process);

// The first top-level window of `window_class`, in the order the system keeps them, whose
// process runs `image` (the same path, letter case aside, as the file system compares it) in
// this process's session; null when there is none.
[[nodiscard]] HWND find_own_window(const wchar_t* window_class, std::wstring_view image);

}  // namespace pm::win
