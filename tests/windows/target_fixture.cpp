// A small program whose windows the target tests aim at, one kind per start:
//   target_fixture plain      a resizable window "Pellmoran fixture plain" with a focused edit box
//   target_fixture dialog     a top-level, visible, enabled window of the dialog class
//   target_fixture untitled   a window with an empty title
//   target_fixture popup      a window "Pellmoran fixture popup" whose owned popup is active
//   target_fixture tool       a tool window "Pellmoran fixture tool"
//   target_fixture clamped    a resizable window "Pellmoran fixture clamped" that keeps its size
//                             whatever it is asked, and says so through its resize event
//   target_fixture palette    a hidden window of the desktop program's palette class, as any
//                             program may make one
// It runs until its main window is closed or the test ends it.
#include "windows/win32.h"

#include <string>

#include "windows/fixtures/clamped_window.h"
#include "windows/unique_handle.h"

namespace {

namespace clamped = pm::win::test::clamped;

constexpr wchar_t FIXTURE_CLASS[] = L"Pellmoran.Fixture.1";

// The plain window's edit box, which takes the focus whenever the window gets it, as the
// editing window of an application does.
HWND edit_box = nullptr;

// The clamped window's event; its size is fixed once this is made.
pm::win::UniqueHandle resize_asked;

LRESULT CALLBACK fixture_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_WINDOWPOSCHANGING && resize_asked.valid()) {
    auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
    if ((pos->flags & SWP_NOSIZE) == 0 &&
        (pos->cx != clamped::WIDTH || pos->cy != clamped::HEIGHT)) {
      pos->cx = clamped::WIDTH;
      pos->cy = clamped::HEIGHT;
      SetEvent(resize_asked.get());
    }
    return 0;
  }
  if (m == WM_DESTROY && GetWindow(w, GW_OWNER) == nullptr) PostQuitMessage(0);
  if (m == WM_SETFOCUS && edit_box != nullptr && GetParent(edit_box) == w) {
    SetFocus(edit_box);
    return 0;
  }
  return DefWindowProcW(w, m, wp, lp);
}

HWND top_level(const wchar_t* cls, const wchar_t* title, DWORD ex_style, HWND owner = nullptr,
               DWORD style = WS_OVERLAPPEDWINDOW) {
  return CreateWindowExW(ex_style, cls, title, style | WS_VISIBLE, 100, 100, 480, 320, owner,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring mode = argv[1];
  WNDCLASSW wc{};
  wc.lpfnWndProc = fixture_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = FIXTURE_CLASS;
  if (RegisterClassW(&wc) == 0) return 3;

  HWND main = nullptr;
  if (mode == L"plain") {
    main = top_level(FIXTURE_CLASS, L"Pellmoran fixture plain", 0);
    edit_box = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 24,
                               main, nullptr, wc.hInstance, nullptr);
    SetFocus(edit_box);
  } else if (mode == L"dialog") {
    main = top_level(L"#32770", L"Pellmoran fixture dialog", 0);
  } else if (mode == L"untitled") {
    main = top_level(FIXTURE_CLASS, L"", 0);
  } else if (mode == L"popup") {
    main = top_level(FIXTURE_CLASS, L"Pellmoran fixture popup", 0);
    HWND popup =
        top_level(FIXTURE_CLASS, L"Pellmoran fixture popup child", 0, main, WS_POPUP | WS_CAPTION);
    SetForegroundWindow(popup);
    SetActiveWindow(popup);
  } else if (mode == L"tool") {
    main = top_level(FIXTURE_CLASS, L"Pellmoran fixture tool", WS_EX_TOOLWINDOW);
  } else if (mode == L"palette") {
    WNDCLASSW palette{};
    palette.lpfnWndProc = fixture_proc;
    palette.hInstance = wc.hInstance;
    palette.lpszClassName = L"Pellmoran.Palette.1";
    if (RegisterClassW(&palette) == 0) return 3;
    main = CreateWindowExW(WS_EX_TOOLWINDOW, palette.lpszClassName, L"Pellmoran", WS_POPUP, 0, 0,
                           10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  } else if (mode == L"clamped") {
    // Made before the window, so that the window is never without it.
    resize_asked.reset(CreateEventW(nullptr, FALSE, FALSE,
                                    clamped::resize_event_name(GetCurrentProcessId()).c_str()));
    if (!resize_asked.valid()) return 5;
    main = top_level(FIXTURE_CLASS, clamped::TITLE, 0);
  } else {
    return 2;
  }
  if (main == nullptr) return 4;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
