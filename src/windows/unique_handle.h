#pragma once
// The owners of the system's handles, each closed by its own call when dropped: kernel objects,
// desktops, hooks, menus and windows. Each is base's one owner template with traits of its own;
// the GDI objects of painting are in ui/gdi_object.h, COM pointers (counted, not owned) in
// com_ptr.h.
#include "windows/win32.h"

#include "base/unique_resource.h"

namespace pm::win {

struct KernelHandleTraits {
  using Value = HANDLE;
  static HANDLE invalid() noexcept { return nullptr; }
  // Null and INVALID_HANDLE_VALUE both stand for no handle, whichever a call returns.
  static bool owns(HANDLE h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void close(HANDLE h) noexcept { CloseHandle(h); }
};
using UniqueHandle = UniqueResource<KernelHandleTraits>;

struct DesktopTraits {
  using Value = HDESK;
  static HDESK invalid() noexcept { return nullptr; }
  static void close(HDESK h) noexcept { CloseDesktop(h); }
};
using UniqueDesktop = UniqueResource<DesktopTraits>;

struct HookTraits {
  using Value = HHOOK;
  static HHOOK invalid() noexcept { return nullptr; }
  static void close(HHOOK h) noexcept { UnhookWindowsHookEx(h); }
};
using UniqueHook = UniqueResource<HookTraits>;

struct MenuTraits {
  using Value = HMENU;
  static HMENU invalid() noexcept { return nullptr; }
  static void close(HMENU h) noexcept { DestroyMenu(h); }
};
using UniqueMenu = UniqueResource<MenuTraits>;

// A window of this thread; destroying it destroys its child windows with it.
struct WindowTraits {
  using Value = HWND;
  static HWND invalid() noexcept { return nullptr; }
  static void close(HWND h) noexcept { DestroyWindow(h); }
};
using UniqueWindow = UniqueResource<WindowTraits>;

}  // namespace pm::win
