// The status window watched from below: a click catcher under its place, which tells when it
// shows and hides and whether a click on it went through to the window below.
#include "probe/commands.h"
#include "windows/ui/ui_session.h"

namespace pm::e2e {
namespace {

LRESULT CALLBACK catcher_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_LBUTTONDOWN) {
    POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    ClientToScreen(w, &at);
    auto* clicked = reinterpret_cast<POINT*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    if (clicked != nullptr) *clicked = at;
    return 0;
  }
  if (m == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  return DefWindowProcW(w, m, wp, lp);
}

// Keeps its window's messages flowing while it waits for `done`, for at most `ms`.
template <class Done>
bool pump_until(Done done, ULONGLONG ms) {
  for (const ULONGLONG give_up = GetTickCount64() + ms; GetTickCount64() < give_up;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (done()) return true;
    Sleep(5);
  }
  return false;
}

}  // namespace

int overlay(const Call& call) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = catcher_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = L"Pellmoran.Test.ClickCatcher";
  if (!RegisterClassW(&wc)) return 1;
  // The lower part of the screen, where the status window shows, without the foreground.
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  HWND catcher = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW,
                                 wc.lpszClassName, L"click catcher", WS_POPUP, 0, height - 200,
                                 width, 200, nullptr, nullptr, wc.hInstance, nullptr);
  if (catcher == nullptr) return 1;
  POINT clicked{-1, -1};
  SetWindowLongPtrW(catcher, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&clicked));
  ShowWindow(catcher, SW_SHOWNOACTIVATE);
  Answer answer;
  answer.add("armed", 1);
  if (answer.write(call) != 0) return 3;

  HWND status = nullptr;
  const auto shown = [&] {
    status = FindWindowW(win::STATUS_CLASS, nullptr);
    return status != nullptr && IsWindowVisible(status);
  };
  if (!pump_until(shown, 60000)) return answer.add("shown", 0).write(call);
  const ULONGLONG since = GetTickCount64();
  RECT r{};
  GetWindowRect(status, &r);
  answer.add("shown", 1).add("rect", rect_text(r)).add("text", sent_text(status));
  answer.add("exstyle", GetWindowLongW(status, GWL_EXSTYLE));
  if (answer.write(call) != 0) return 3;
  bool told = false;
  const bool hidden = pump_until(
      [&] {
        if (clicked.x >= 0 && !told) {
          told = true;
          answer.add("clicked", point_text(clicked));
          answer.add("click_ms", static_cast<long long>(GetTickCount64() - since));
          (void)answer.write(call);
        }
        return !IsWindowVisible(status);
      },
      30000);
  answer.add("hidden_ms", hidden ? static_cast<long long>(GetTickCount64() - since) : -1);
  DestroyWindow(catcher);
  return answer.write(call);
}

}  // namespace pm::e2e
