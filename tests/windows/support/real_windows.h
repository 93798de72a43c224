#pragma once
// Real windows for the target tests: the fixture program's command line, the foreground moved
// and awaited, and a window of the test's own process served by a thread of its own. Programs
// are started and ended through TestProcess; every wait polls a condition against a deadline.
#include "windows/win32.h"

#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <thread>

#include "execute/desktop.h"
#include "windows/support/test_process.h"

namespace pm::win::test {

using namespace std::chrono_literals;

inline WindowHandle handle_of(HWND h) { return reinterpret_cast<std::uintptr_t>(h); }

// The folder of the test program, where the build puts the fixture program too.
inline std::wstring own_folder() {
  std::wstring path(1024, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(n);
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

inline std::wstring fixture_command(const wchar_t* mode) {
  return L"\"" + own_folder() + L"target_fixture.exe\" " + mode;
}

// Moves the foreground to `w` and waits until the system reports it there.
[[nodiscard]] inline bool bring_to_front(HWND w) {
  return wait_until([w] {
    if (GetForegroundWindow() == w) return true;
    SetForegroundWindow(w);
    return false;
  });
}

// A plain top-level window of the test's own process, served by its own thread.
class OwnWindow {
 public:
  OwnWindow() {
    auto window = created_.get_future();
    thread_ = std::thread([&created = created_] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProcW(w, m, wp, lp);
      };
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"Pellmoran.OwnTestWindow.1";
      RegisterClassW(&wc);
      HWND w = CreateWindowExW(0, wc.lpszClassName, L"Pellmoran own window",
                               WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 300, 300, 200, nullptr,
                               nullptr, wc.hInstance, nullptr);
      created.set_value(w);
      if (w == nullptr) return;
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    });
    hwnd_ = window.get();
  }
  OwnWindow(const OwnWindow&) = delete;
  OwnWindow& operator=(const OwnWindow&) = delete;
  ~OwnWindow() {
    if (hwnd_ != nullptr) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  [[nodiscard]] HWND hwnd() const noexcept { return hwnd_; }

 private:
  // A member, so that it outlives the other thread's use of it.
  std::promise<HWND> created_;
  std::thread thread_;
  HWND hwnd_ = nullptr;
};

}  // namespace pm::win::test
