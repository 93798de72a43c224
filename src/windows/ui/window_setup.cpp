/*
 * Wraps class registration, window creation and message boxes, keeping each converted wide string
 * alive until its system call returns. A class must be registered before create_window can use its
 * name.
 */
#include "windows/ui/window_setup.h"

#include <string>

#include "base/wide.h"

namespace pm::win {

ATOM register_window_class(const wchar_t* class_name, WNDPROC procedure, HICON icon) noexcept {
  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hIcon = icon;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = class_name;
  return RegisterClassW(&wc);
}

HWND create_window(const wchar_t* class_name, std::string_view title, DWORD ex_style, DWORD style,
                   HWND parent, std::uintptr_t control_id) {
  const std::wstring wide_title = to_wide(title);
  // With WS_CHILD in `style` the system reads the menu argument as the child's identifier;
  // otherwise it is a menu handle, and 0 means none.
  return CreateWindowExW(ex_style, class_name, wide_title.c_str(), style, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(control_id), GetModuleHandleW(nullptr), nullptr);
}

int show_message(std::string_view text, UINT flags) {
  const std::wstring wide = to_wide(text);
  return MessageBoxW(nullptr, wide.c_str(), PRODUCT_WORD, flags | MB_SETFOREGROUND);
}

}  // namespace pm::win
