#pragma once
// The desktop program's window classes, windows and message boxes, each made one way.
#include "windows/win32.h"

#include <cstdint>
#include <string_view>

namespace pm::win {

// The caption of every box the program shows.
inline constexpr wchar_t PRODUCT_WORD[] = L"Pellmoran";

// RegisterClassW with CS_HREDRAW | CS_VREDRAW, the arrow cursor, no background brush, no menu
// and no extra bytes; 0 when the system refuses.
[[nodiscard]] ATOM register_window_class(const wchar_t* class_name, WNDPROC procedure,
                                         HICON icon) noexcept;

// CreateWindowExW at (0, 0), size 0 × 0, the control id in the menu-handle argument and no
// creation data; null when the system refuses.
[[nodiscard]] HWND create_window(const wchar_t* class_name, std::string_view title, DWORD ex_style,
                                 DWORD style, HWND parent, std::uintptr_t control_id);

// A box with no owner, captioned with the product word, brought to the foreground; the button
// pressed.
int show_message(std::string_view text, UINT flags);

}  // namespace pm::win
